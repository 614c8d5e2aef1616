// Pure 64-bit and 32-bit bit routines of the bit-manipulation and scalar
// cryptography handlers.  `_rv64_` work on 64 bits, `_rv32_` on the low word
// (32-bit result), `_rv_` are the width-neutral names the handlers call.
#pragma once

#include <cstdint>

// The amount is masked to 6 bits so a count of 64 or more never shifts past the width, which C++
// leaves undefined; n = 65 shifts by 1.
static inline uint64_t _rv64_sll(uint64_t x, uint64_t n) { return x << (n & 63); }
static inline uint64_t _rv64_srl(uint64_t x, uint64_t n) { return x >> (n & 63); }
// -n masked to 6 bits is the complementary shift: n = 8 gives x << 8 | x >> 56. With n = 0 both
// shifts are 0 and the result is x, so no shift by 64 occurs.
static inline uint64_t _rv64_rol(uint64_t x, uint64_t n) {
  return _rv64_sll(x, n) | _rv64_srl(x, -n);
}
static inline uint64_t _rv64_ror(uint64_t x, uint64_t n) {
  return _rv64_srl(x, n) | _rv64_sll(x, -n);
}
// __builtin_clzll is undefined for zero, so zero is mapped to 64 explicitly; the same holds for
// ctz.
static inline uint64_t _rv64_clz(uint64_t x) { return x ? __builtin_clzll(x) : 64; }
static inline uint64_t _rv64_ctz(uint64_t x) { return x ? __builtin_ctzll(x) : 64; }
static inline uint64_t _rv64_cpop(uint64_t x) { return __builtin_popcountll(x); }
// Narrows to int8_t and then widens, which copies bit 7 upward: 0x80 becomes 0xffffffffffffff80.
static inline uint64_t _rv64_sext_b(uint64_t x) { return (uint64_t)(int64_t)(int8_t)x; }
static inline uint64_t _rv64_sext_h(uint64_t x) { return (uint64_t)(int64_t)(int16_t)x; }
static inline uint64_t _rv64_zext_h(uint64_t x) { return (uint16_t)x; }
// Reinterpreting as int64_t makes this a signed comparison; the minu and maxu variants compare the
// raw values.
static inline uint64_t _rv64_min(uint64_t a, uint64_t b) { return (int64_t)a < (int64_t)b ? a : b; }
static inline uint64_t _rv64_max(uint64_t a, uint64_t b) { return (int64_t)a > (int64_t)b ? a : b; }
static inline uint64_t _rv64_minu(uint64_t a, uint64_t b) { return a < b ? a : b; }
static inline uint64_t _rv64_maxu(uint64_t a, uint64_t b) { return a > b ? a : b; }
static inline uint64_t _rv64_bset(uint64_t x, uint64_t i) { return x | (1ull << (i & 63)); }
static inline uint64_t _rv64_bclr(uint64_t x, uint64_t i) { return x & ~(1ull << (i & 63)); }
static inline uint64_t _rv64_binv(uint64_t x, uint64_t i) { return x ^ (1ull << (i & 63)); }
static inline uint64_t _rv64_bext(uint64_t x, uint64_t i) { return (x >> (i & 63)) & 1; }
// b << 32 drops the upper half of b, so the result is the low word of b above the low word of a.
static inline uint64_t _rv64_pack(uint64_t a, uint64_t b) { return (b << 32) | (uint32_t)a; }
// Only the low byte of each operand survives: a = 0x1234, b = 0x56 gives 0x5634.
static inline uint64_t _rv64_packh(uint64_t a, uint64_t b) {
  return ((b & 0xFF) << 8) | (a & 0xFF);
}

// Generalised reverse: each set bit of k swaps groups of 1, 2, 4, 8, 16 and
// 32 bits, lowest stage first.
static inline uint64_t _rv64_grev(uint64_t x, uint64_t k) {
  // masks[st] selects the lower group of each adjacent pair of groups of 1 << st bits.
  static const uint64_t masks[6] = {0x5555555555555555ull, 0x3333333333333333ull,
                                    0x0F0F0F0F0F0F0F0Full, 0x00FF00FF00FF00FFull,
                                    0x0000FFFF0000FFFFull, 0x00000000FFFFFFFFull};
  for (int st = 0; st < 6; st++) {
    if (!((k >> st) & 1)) continue;
    int sh = 1 << st;
    // Moves the selected lower groups up by sh and the upper groups down by sh. With k = 1 and x =
    // 0b10, the result is 0b01.
    x = ((x & masks[st]) << sh) | ((x >> sh) & masks[st]);
  }
  return x;
}

// Generalised or-combine: as grev, each stage ORs the swapped value in.
static inline uint64_t _rv64_gorc(uint64_t x, uint64_t k) {
  static const uint64_t masks[6] = {0x5555555555555555ull, 0x3333333333333333ull,
                                    0x0F0F0F0F0F0F0F0Full, 0x00FF00FF00FF00FFull,
                                    0x0000FFFF0000FFFFull, 0x00000000FFFFFFFFull};
  for (int st = 0; st < 6; st++) {
    if (!((k >> st) & 1)) continue;
    int sh = 1 << st;
    // ORs in the swapped value instead of replacing x, so bits are only ever added; no stage
    // clears a set bit.
    x |= ((x & masks[st]) << sh) | ((x >> sh) & masks[st]);
  }
  return x;
}

// Carry-less products: low, high and bit-reversed 64 bits.
static inline uint64_t _rv64_clmul(uint64_t a, uint64_t b) {
  // Adds the shifted copies of a with XOR instead of addition, so no carries form: a = 3, b = 3
  // gives 3 ^ 6 = 5.
  uint64_t x = 0;
  for (int i = 0; i < 64; i++)
    if ((b >> i) & 1) x ^= a << i;
  return x;
}
static inline uint64_t _rv64_clmulh(uint64_t a, uint64_t b) {
  uint64_t x = 0;
  // Starts at 1 because bit 0 adds nothing to the high half and a >> 64 would be undefined. Bit i
  // contributes the part of a << i that overflows the low word.
  for (int i = 1; i < 64; i++)
    if ((b >> i) & 1) x ^= a >> (64 - i);
  return x;
}
static inline uint64_t _rv64_clmulr(uint64_t a, uint64_t b) {
  uint64_t x = 0;
  // Bit i contributes a >> (63 - i), so the result is the full 128-bit product shifted right by
  // 63.
  for (int i = 0; i < 64; i++)
    if ((b >> i) & 1) x ^= a >> (63 - i);
  return x;
}

// Crossbar permutation with elements of 2^sz_log2 bits.
static inline uint64_t xperm(uint64_t rs1, uint64_t rs2, int sz_log2) {
  uint64_t r = 0;
  uint64_t sz = 1ull << sz_log2;
  uint64_t mask = (1ull << sz) - 1;
  for (uint64_t i = 0; i < 64; i += sz) {
    uint64_t pos = ((rs2 >> i) & mask) << sz_log2;
    if (pos < 64) r |= ((rs1 >> pos) & mask) << i;
  }
  return r;
}
static inline uint64_t _rv64_xpermn(uint64_t a, uint64_t b) { return xperm(a, b, 2); }
static inline uint64_t _rv64_xpermb(uint64_t a, uint64_t b) { return xperm(a, b, 3); }

static inline uint32_t _rv32_sll(uint32_t x, uint32_t n) { return x << (n & 31); }
static inline uint32_t _rv32_srl(uint32_t x, uint32_t n) { return x >> (n & 31); }
// -n wraps in 32 bits and is masked to 5, giving the complementary shift; n = 0 returns x.
static inline uint32_t _rv32_rol(uint32_t x, uint32_t n) {
  return _rv32_sll(x, n) | _rv32_srl(x, -n);
}
static inline uint32_t _rv32_ror(uint32_t x, uint32_t n) {
  return _rv32_srl(x, n) | _rv32_sll(x, -n);
}
// Zero is mapped to 32, because the builtins are undefined for zero.
static inline uint32_t _rv32_clz(uint32_t x) { return x ? __builtin_clz(x) : 32; }
static inline uint32_t _rv32_ctz(uint32_t x) { return x ? __builtin_ctz(x) : 32; }
static inline uint32_t _rv32_cpop(uint32_t x) { return __builtin_popcount(x); }
// b << 16 in 32 bits drops the upper half of b, leaving the low halfwords of b and a.
static inline uint32_t _rv32_pack(uint32_t a, uint32_t b) { return (b << 16) | (a & 0xFFFF); }

static inline uint64_t _rv_andn(uint64_t a, uint64_t b) { return a & ~b; }
static inline uint64_t _rv_orn(uint64_t a, uint64_t b) { return a | ~b; }
static inline uint64_t _rv_xnor(uint64_t a, uint64_t b) { return ~(a ^ b); }
static inline uint64_t _rv_clz(uint64_t x) { return _rv64_clz(x); }
static inline uint64_t _rv_ctz(uint64_t x) { return _rv64_ctz(x); }
static inline uint64_t _rv_cpop(uint64_t x) { return _rv64_cpop(x); }
static inline uint64_t _rv_sext_b(uint64_t x) { return _rv64_sext_b(x); }
static inline uint64_t _rv_sext_h(uint64_t x) { return _rv64_sext_h(x); }
static inline uint64_t _rv_zext_h(uint64_t x) { return _rv64_zext_h(x); }
static inline uint64_t _rv_min(uint64_t a, uint64_t b) { return _rv64_min(a, b); }
static inline uint64_t _rv_minu(uint64_t a, uint64_t b) { return _rv64_minu(a, b); }
static inline uint64_t _rv_max(uint64_t a, uint64_t b) { return _rv64_max(a, b); }
static inline uint64_t _rv_maxu(uint64_t a, uint64_t b) { return _rv64_maxu(a, b); }
static inline uint64_t _rv_bset(uint64_t a, uint64_t b) { return _rv64_bset(a, b); }
static inline uint64_t _rv_bclr(uint64_t a, uint64_t b) { return _rv64_bclr(a, b); }
static inline uint64_t _rv_binv(uint64_t a, uint64_t b) { return _rv64_binv(a, b); }
static inline uint64_t _rv_bext(uint64_t a, uint64_t b) { return _rv64_bext(a, b); }
static inline uint64_t _rv_rol(uint64_t a, uint64_t b) { return _rv64_rol(a, b); }
static inline uint64_t _rv_ror(uint64_t a, uint64_t b) { return _rv64_ror(a, b); }
static inline uint64_t _rv_grev(uint64_t a, uint64_t b) { return _rv64_grev(a, b); }
static inline uint64_t _rv_gorc(uint64_t a, uint64_t b) { return _rv64_gorc(a, b); }
static inline uint64_t _rv_clmul(uint64_t a, uint64_t b) { return _rv64_clmul(a, b); }
static inline uint64_t _rv_clmulh(uint64_t a, uint64_t b) { return _rv64_clmulh(a, b); }
static inline uint64_t _rv_clmulr(uint64_t a, uint64_t b) { return _rv64_clmulr(a, b); }
static inline uint64_t _rv_pack(uint64_t a, uint64_t b) { return _rv64_pack(a, b); }
static inline uint64_t _rv_packh(uint64_t a, uint64_t b) { return _rv64_packh(a, b); }
static inline uint64_t _rv_xpermn(uint64_t a, uint64_t b) { return _rv64_xpermn(a, b); }
static inline uint64_t _rv_xpermb(uint64_t a, uint64_t b) { return _rv64_xpermb(a, b); }
// k = 56 runs stages 3, 4 and 5, which swap bytes, halfwords and words, so the byte order
// reverses: 0x0102030405060708 becomes 0x0807060504030201.
static inline uint64_t _rv_rev8(uint64_t x) { return _rv64_grev(x, 56); }
// k = 7 runs stages 0, 1 and 2, which reverse the bits inside each byte and keep the bytes in
// place.
static inline uint64_t _rv_revb(uint64_t x) { return _rv64_grev(x, 7); }
// k = 7 spreads any set bit across its byte, so each nonzero byte becomes 0xFF and zero bytes stay
// 0: 0x0100 becomes 0xFF00.
static inline uint64_t _rv_orc_b(uint64_t x) { return _rv64_gorc(x, 7); }
