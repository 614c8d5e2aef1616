// Vector reductions: the reduction frame (its own order of checks, a single
// source register and a single destination element) and the integer
// single-width and widening reduction loops.
#pragma once

#include <cstdint>
#include <type_traits>

#include "riscv/instructions/vector_int.h"

// The reduction frame before the element loop: the prologue without the SEW
// test, the configuration entry, then (widening forms) 2*SEW within ELEN,
// vs2 starting its register group, and vstart 0 once more whatever the
// unit allows.  vd and vs1 are single registers: no alignment, no overlap
// rule and no masked-v0 rule applies to them.
inline void reduction_checks(const vframe_t& f, bool widening) {
  f.prologue(false);
  f.config_entry();
  if (widening) f.require(2 * f.vu.vsew <= f.vu.ELEN);
  f.require(vframe_t::aligned(f.vs2, f.lmul_int()));
  f.require(f.vu.vstart->read() == 0);
}

// The fold: acc starts as vs1[0] and takes every active vs2[i] in ascending
// order through acc := op(acc, vs2[i]); vd[0] := acc when vl is not 0.  The
// reference to vd[0] is taken (for writing only when vl is not 0) before
// vs1[0] is read, and stored through after the loop, so vd, vs1 and vs2 may
// be one register and a masked reduction into v0 sees its whole mask.  A is
// the accumulator type (SEW or 2*SEW bits), E the element type.
template <class A, class E, class Op>
void reduce_elements(vframe_t& f, Op op) {
  const reg_t vl = f.vu.vl->read();
  A& d = f.vu.elt<A>(f.vd, 0, vl != 0);
  A acc = f.vu.elt<A>(f.vs1, 0);
  f.loop([&](reg_t i) { acc = A(op(acc, f.vu.elt<E>(f.vs2, i))); });
  if (vl != 0) d = acc;
}

// Single-width integer reduction: checks, the fold at SEW in T signed or
// unsigned, vstart := 0.
template <bool SIGNED, class Op>
void reduce_single(vframe_t& f, Op op) {
  reduction_checks(f, false);
  by_sew<SIGNED>(f.vu.vsew, [&](auto tag) {
    using T = decltype(tag);
    reduce_elements<T, T>(f, op);
  });
  f.epilogue();
}

// Widening sum: the accumulator has 2*SEW bits; each element is sign- or
// zero-extended (by its type) and added modulo 2^(2*SEW).
template <bool SIGNED>
void reduce_widening_sum(vframe_t& f) {
  reduction_checks(f, true);
  by_sew<SIGNED>(f.vu.vsew, [&](auto tag) {
    using T = decltype(tag);
    if constexpr (sizeof(T) < 8) {
      using UW = vuint_t<2 * sizeof(T)>;
      using W = std::conditional_t<SIGNED, std::make_signed_t<UW>, UW>;
      reduce_elements<W, T>(f, [](W acc, T e) { return W(UW(acc) + UW(W(e))); });
    }
  });
  f.epilogue();
}

// The sum modulo 2^SEW, formed without signed overflow.
template <class T>
T vwrap_add(T a, T b) {
  using U = std::make_unsigned_t<T>;
  return T(U(a) + U(b));
}
