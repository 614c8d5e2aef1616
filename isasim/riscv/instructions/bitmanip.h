// The register forms of the bit-manipulation, conditional-zero and scalar
// cryptography instructions: the E limit on the fields they use, the result
// through the build's register write, and the sequential pc; the rotations
// they share.
#pragma once

#include <cstdint>

#include "riscv/instructions/insn_ctx.h"

// rd = f(rs1, rs2), the operands as the registers hold them.
template <class C, typename F>
reg_t bitmanip_rr(C& c, F f) {
  c.uses(USE_RD | USE_RS1 | USE_RS2);
  c.set_x(c.rd(), f(c.x(c.rs1()), c.x(c.rs2())));
  return c.next();
}

// rd = f(rs1).
template <class C, typename F>
reg_t bitmanip_r(C& c, F f) {
  c.uses(USE_RD | USE_RS1);
  c.set_x(c.rd(), f(c.x(c.rs1())));
  return c.next();
}

constexpr uint32_t rotr32(uint32_t v, unsigned n) {
  return n % 32 ? (v >> (n % 32)) | (v << (32 - n % 32)) : v;
}
constexpr uint32_t rotl32(uint32_t v, unsigned n) { return rotr32(v, 32 - n % 32); }
constexpr uint64_t rotr64(uint64_t v, unsigned n) {
  return n % 64 ? (v >> (n % 64)) | (v << (64 - n % 64)) : v;
}

// An XLEN-wide rotation of the XLEN-wide value v.
template <class C>
reg_t rotr_xlen(reg_t v, unsigned n) {
  if constexpr (C::rv64)
    return rotr64(v, n);
  else
    return rotr32(uint32_t(v), n);
}

// The bits of each byte reversed.
inline uint64_t brev8(uint64_t v) {
  v = ((v & 0x5555555555555555) << 1) | ((v >> 1) & 0x5555555555555555);
  v = ((v & 0x3333333333333333) << 2) | ((v >> 2) & 0x3333333333333333);
  return ((v & 0x0f0f0f0f0f0f0f0f) << 4) | ((v >> 4) & 0x0f0f0f0f0f0f0f0f);
}

// The 128-bit carry-less product of two 64-bit values: the exclusive-or of
// a << i over every bit i set in b.
inline unsigned __int128 clmul64(uint64_t a, uint64_t b) {
  unsigned __int128 r = 0;
  for (unsigned i = 0; i < 64; i++)
    if ((b >> i) & 1) r ^= static_cast<unsigned __int128>(a) << i;
  return r;
}

// The low XLEN x XLEN carry-less product: low and high XLEN bits.
template <class C>
void clmul_xlen(reg_t a, reg_t b, reg_t& lo, reg_t& hi) {
  const unsigned __int128 r = clmul64(C::zext_xlen(a), C::zext_xlen(b));
  lo = C::zext_xlen(reg_t(r));
  hi = C::rv64 ? reg_t(r >> 64) : reg_t(r >> 32);
}

// Each lane of width W bits of rs2 indexes the lanes of rs1; an index past
// the register gives 0.
template <class C, unsigned W>
reg_t xperm_xlen(reg_t rs1, reg_t rs2) {
  rs1 = C::zext_xlen(rs1);
  rs2 = C::zext_xlen(rs2);
  const reg_t lane = (reg_t(1) << W) - 1;
  reg_t r = 0;
  for (unsigned i = 0; i < C::xlen; i += W) {
    const reg_t idx = (rs2 >> i) & lane;
    if (idx * W < C::xlen) r |= ((rs1 >> (idx * W)) & lane) << i;
  }
  return r;
}
