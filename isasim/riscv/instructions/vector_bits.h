// Vector basic bit manipulation and carry-less multiply: the extension gate
// in front of the arithmetic frame, the element loops of the unary, rotate
// and widening-shift forms, and the carry-less products.
#pragma once

#include <algorithm>
#include <cstdint>

#include "riscv/instructions/bitmanip.h"
#include "riscv/instructions/vector_int.h"
#include "riscv/instructions/vector_widen.h"

// The gate: the prologue without its SEW test, the configuration entry, then
// the row's extension (a hart without it traps with VS Dirty and the marker).
inline void vbits_gate(const vframe_t& f) {
  f.prologue(false);
  f.config_entry();
  f.require_column();
}

// Element operations at the element's own width W.
template <class T>
T vbits_brev(T e) {
  return T(brev8(__builtin_bswap64(uint64_t(e))) >> (64 - 8 * sizeof(T)));
}
template <class T>
T vbits_rev8(T e) {
  return T(__builtin_bswap64(uint64_t(e)) >> (64 - 8 * sizeof(T)));
}
template <class T>
T vbits_clz(T e) {
  return T(e ? __builtin_clzll(uint64_t(e)) - (64 - 8 * sizeof(T)) : 8 * sizeof(T));
}
template <class T>
T vbits_ctz(T e) {
  return T(e ? __builtin_ctzll(uint64_t(e)) : 8 * sizeof(T));
}
// Rotations by s AND (W - 1).
template <bool LEFT, class T>
T vbits_rotate(T e, uint64_t s) {
  constexpr unsigned mask = 8 * sizeof(T) - 1;
  const unsigned r = unsigned(s) & mask;
  const unsigned back = (0u - r) & mask;
  return LEFT ? T(T(e << r) | T(e >> back)) : T(T(e >> r) | T(e << back));
}

// Same-width Zvbb form with a second operand (vs1[i], the low SEW bits of
// x[rs1] read per element, or the immediate): the gate, then order A with
// vd[i] := fn(vs2[i], s).
template <vop_t OP, class Fn>
void vbb_binary(vframe_t& f, Fn fn) {
  vbits_gate(f);
  single_width<false, OP>(f, [&](auto a, auto s, auto) { return fn(a, s); });
}

// Unary Zvbb form after the gate: order A with vd[i] := fn(vs2[i]); the
// destination reference first, then the source.
template <class Fn>
void vbb_unary_elements(vframe_t& f, Fn fn) {
  f.order_a([&] { f.shape_same_width(false); },
            [&] {
              by_sew<false>(f.vu.vsew, [&](auto tag) {
                using T = decltype(tag);
                f.loop([&](reg_t i) {
                  T& d = f.vu.elt<T>(f.vd, i, true);
                  const T a = f.vu.elt<T>(f.vs2, i);
                  d = fn(a);
                });
              });
            });
}

// Unary Zvbb form: the gate, then the elements.
template <class Fn>
void vbb_unary(vframe_t& f, Fn fn) {
  vbits_gate(f);
  vbb_unary_elements(f, fn);
}

// A rotation by one amount for every element: x[rs1], read once after the
// gate (the E limit is tested there, whatever vl and the mask hold), or
// the six-bit immediate.
template <bool LEFT>
void vbb_rotate_by(vframe_t& f, bool from_x) {
  vbits_gate(f);
  const uint64_t s = from_x ? f.x(f.rs1) : insn_t(f.bits).v_zimm6();
  vbb_unary_elements(f, [&](auto a) { return vbits_rotate<LEFT>(a, s); });
}

// vwsll: the gate, then order B; per active element the 2*SEW destination
// reference, vs2[i], then the shift operand (x[rs1] with its E limit for
// .vx); vd[i] := vs2[i] zero-extended, shifted left by s AND (2*SEW - 1).
template <vop_t OP>
void vbb_wsll(vframe_t& f) {
  vbits_gate(f);
  wide_elements<false>(
      f, [&] { shape_widen(f, false, OP == vop_t::vv); },
      [&](auto t, auto w, reg_t i) {
        using T = decltype(t);
        using W = decltype(w);
        W& d = f.vu.elt<W>(f.vd, i, true);
        const T e = f.vu.elt<T>(f.vs2, i);
        const unsigned s = unsigned(operand<T, OP>(f, i)) & (16 * sizeof(T) - 1);
        d = W(W(e) << s);
      });
}

// vclmul / vclmulh: the gate with Zvbc, SEW 64, the same-width shape, the
// prologue without its SEW test and the configuration entry again, then per
// active element the destination reference, the operand (vs1[i], or x[rs1]
// with its E limit), vs2[i]; vd[i] := the low or high 64 bits of their
// carry-less product.
template <bool HIGH, vop_t OP>
void vbc_clmul(vframe_t& f) {
  vbits_gate(f);
  f.require(f.vu.vsew == 64);
  f.shape_same_width(OP == vop_t::vv);
  f.prologue(false);
  f.config_entry();
  f.loop([&](reg_t i) {
    uint64_t& d = f.vu.elt<uint64_t>(f.vd, i, true);
    const uint64_t a = operand<uint64_t, OP>(f, i);
    const uint64_t b = f.vu.elt<uint64_t>(f.vs2, i);
    const unsigned __int128 p = clmul64(a, b);
    d = HIGH ? uint64_t(p >> 64) : uint64_t(p);
  });
  f.epilogue();
}
