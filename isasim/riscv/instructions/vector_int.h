// Element operations the vector integer families share: exact high halves
// of products, division with its defined corner cases, carries and borrows,
// and the zero extension by a factor.
#pragma once

#include <cstdint>
#include <limits>
#include <type_traits>

#include "riscv/instructions/vector_frame.h"

// Low SEW bits of a product (no promotion to int for the narrow types).
template <class T>
T vmul_low(T a, T b) {
  return T(uint64_t(a) * uint64_t(b));
}

// The high SEW bits of the exact product of a and b, each taken signed or
// unsigned as asked.
template <bool ASIGNED, bool BSIGNED, class T>
T vmul_high(T a, T b) {
  using U = std::make_unsigned_t<T>;
  using S = std::make_signed_t<T>;
  const __int128 wa = ASIGNED ? __int128(S(a)) : __int128(U(a));
  const __int128 wb = BSIGNED ? __int128(S(b)) : __int128(U(b));
  if constexpr (!ASIGNED && !BSIGNED)
    return T((unsigned __int128)wa * (unsigned __int128)wb >> (8 * sizeof(T)));
  else
    return T((wa * wb) >> (8 * sizeof(T)));
}

// Division of the SEW-bit elements: a zero divisor first (quotient all ones,
// remainder the dividend), then the signed overflow pair (most negative /
// -1: quotient the dividend, remainder 0), else truncating division.
template <class T>
T vdiv_elt(T a, T b) {
  if (b == 0) return T(~T(0));
  if constexpr (std::is_signed_v<T>)
    if (a == std::numeric_limits<T>::min() && b == T(-1)) return a;
  return T(a / b);
}
template <class T>
T vrem_elt(T a, T b) {
  if (b == 0) return a;
  if constexpr (std::is_signed_v<T>)
    if (a == std::numeric_limits<T>::min() && b == T(-1)) return 0;
  return T(a % b);
}

// The shift amount: the low log2(SEW) bits of the operand.
template <class T>
unsigned vshift_amount(T o) {
  return unsigned(o) & (8 * sizeof(T) - 1);
}

// Carry out of a + b + cin and borrow out of a - b - bin, on unsigned SEW-bit values.
template <class T>
bool vcarry_out(T a, T b, bool cin) {
  using U = std::make_unsigned_t<T>;
  return ((unsigned __int128)U(a) + U(b) + cin) >> (8 * sizeof(T));
}
template <class T>
bool vborrow_out(T a, T b, bool bin) {
  using U = std::make_unsigned_t<T>;
  return (unsigned __int128)U(a) < (unsigned __int128)U(b) + bin;
}

// vadc / vsbc (order A, same-width shape; every element from vstart to vl - 1):
// the v0 bit, vs2[i] and the operand are read before the destination
// reference; vd[i] := fn(vs2[i], op, v0 bit).
template <vop_t OP, class Fn>
void carry_into_elements(vframe_t& f, Fn fn) {
  f.order_a([&] { f.shape_same_width(OP == vop_t::vv); },
            [&] {
              by_sew<false>(f.vu.vsew, [&](auto tag) {
                using T = decltype(tag);
                f.loop_all([&](reg_t i) {
                  const bool c = f.mask_bit(0, i);
                  const T a = f.vu.elt<T>(f.vs2, i);
                  const T o = operand<T, OP>(f, i);
                  T& d = f.vu.elt<T>(f.vd, i, true);
                  d = T(fn(a, o, c));
                });
              });
            });
}

// vmadc / vmsbc (order A, mask-destination shape; every element from vstart
// to vl - 1): bit i of vd := out(vs2[i], op, v0 bit i AND NOT vm).  Per
// element: v0, the byte of vd for writing, the operand, vs2[i], the bit.
template <vop_t OP, class Out>
void carry_into_mask(vframe_t& f, Out out) {
  f.order_a([&] { f.shape_mask_dest(OP == vop_t::vv); },
            [&] {
              by_sew<false>(f.vu.vsew, [&](auto tag) {
                using T = decltype(tag);
                f.loop_all([&](reg_t i) {
                  const bool in = f.mask_bit(0, i) && !f.vm;
                  uint8_t& byte = f.mask_byte(f.vd, i);
                  const T o = operand<T, OP>(f, i);
                  const T a = f.vu.elt<T>(f.vs2, i);
                  vframe_t::put_bit(byte, i, out(a, o, in));
                });
              });
            });
}

// vmerge (order A, same-width shape; every element from vstart to vl - 1):
// the v0 bit, the destination reference, the operand, vs2[i];
// vd[i] := op when the bit is set, else vs2[i].
template <vop_t OP>
void merge_elements(vframe_t& f) {
  f.order_a([&] { f.shape_same_width(OP == vop_t::vv); },
            [&] {
              by_sew<false>(f.vu.vsew, [&](auto tag) {
                using T = decltype(tag);
                f.loop_all([&](reg_t i) {
                  const bool sel = f.mask_bit(0, i);
                  T& d = f.vu.elt<T>(f.vd, i, true);
                  const T o = operand<T, OP>(f, i);
                  const T a = f.vu.elt<T>(f.vs2, i);
                  d = sel ? o : a;
                });
              });
            });
}

// Unsigned integer of `bytes` bytes.
template <unsigned BYTES>
using vuint_t = std::conditional_t<
    BYTES == 1, uint8_t,
    std::conditional_t<BYTES == 2, uint16_t, std::conditional_t<BYTES == 4, uint32_t, uint64_t>>>;

// The element loop of the widening and narrowing forms, in order B: the
// shape checks, then fn(T{}, W{}, i) for every active element, with T the
// SEW-bit element type (signed when SIGNED) and W the unsigned 2*SEW-bit
// type.  SEW 64 has no wider type; the shapes refuse it (2*SEW within ELEN)
// before any element.
template <bool SIGNED, class Shape, class Fn>
void wide_elements(vframe_t& f, Shape shape, Fn fn) {
  f.order_b(shape, [&] {
    by_sew<SIGNED>(f.vu.vsew, [&](auto tag) {
      using T = decltype(tag);
      if constexpr (sizeof(T) < 8) f.loop([&](reg_t i) { fn(T{}, vuint_t<2 * sizeof(T)>{}, i); });
    });
  });
}

// vzext.vfN (order A, extension shape): the source element of SEW / N bits
// is read before the destination reference; vd[i] := its zero extension.
template <unsigned N>
void zero_extend_elements(vframe_t& f) {
  f.order_a([&] { f.shape_extend(N); },
            [&] {
              by_sew<false>(f.vu.vsew, [&](auto tag) {
                using T = decltype(tag);
                if constexpr (sizeof(T) >= N) {
                  using S = vuint_t<sizeof(T) / N>;
                  f.loop([&](reg_t i) {
                    const S v = f.vu.elt<S>(f.vs2, i);
                    T& d = f.vu.elt<T>(f.vd, i, true);
                    d = T(v);
                  });
                }
              });
            });
}
