// The widening integer arithmetic: SEW-bit sources (or a 2*SEW-bit vs2)
// combined into 2*SEW-bit elements of a destination group twice as large,
// in order B.
#pragma once

#include <cstdint>
#include <type_traits>

#include "riscv/instructions/vector_int.h"

// The operand forms: .vv / .vx take two SEW-bit sources, .wv / .wx a
// 2*SEW-bit vs2 and an SEW-bit second operand.
enum class vwide_t { vv, vx, wv, wx };

// The widening overlap test of a narrow source group vs (multiplier LMUL)
// against the destination group (2*LMUL).  Below LMUL 1 both count as one
// register and must differ; from LMUL 1 an overlap is allowed only for a
// source above vd whose next group of its size lies clear of the
// destination, which for aligned groups is the upper half of vd's group.
inline bool widen_overlap_ok(const vframe_t& f, reg_t vs) {
  const float lmul = f.lmul();
  const reg_t narrow = std::max<reg_t>(1, f.lmul_int());
  const reg_t wide = std::max<reg_t>(1, reg_t(2.0f * lmul));
  if (!vframe_t::overlap(f.vd, wide, vs, narrow)) return true;
  if (lmul < 1.0f) return false;
  return vs > f.vd && !vframe_t::overlap(f.vd, wide, vs + narrow, narrow);
}

// The widening shape checks, in order: LMUL at most 4, 2*SEW within ELEN,
// vd aligned to 2*LMUL, a masked form not writing v0; then vs2 (aligned to
// LMUL and passing the overlap test, or when vs2 is wide aligned to 2*LMUL
// and free to be vd) and, when the form has one, vs1 (aligned to LMUL and
// passing the overlap test).  Every widening family, integer, floating-
// point and bit-manipulation, takes its shape from here.
inline void shape_widen(const vframe_t& f, bool vs2_wide, bool has_vs1) {
  f.require(f.lmul() <= 4.0f);
  f.require(2 * f.vu.vsew <= f.vu.ELEN);
  const reg_t n = f.lmul_int();
  const reg_t wide = reg_t(2.0f * f.lmul());
  f.require(vframe_t::aligned(f.vd, wide));
  f.require(f.vm || f.vd != 0);
  if (!vs2_wide) {
    f.require(vframe_t::aligned(f.vs2, n));
    f.require(widen_overlap_ok(f, f.vs2));
  } else {
    f.require(vframe_t::aligned(f.vs2, wide));
  }
  if (has_vs1) {
    f.require(vframe_t::aligned(f.vs1, n));
    f.require(widen_overlap_ok(f, f.vs1));
  }
}

// An SEW-bit value taken as two's complement or as unsigned, widened to 64
// bits (the 2*SEW-bit result is the low bits of 64-bit arithmetic on these).
template <bool SIGNED, class T>
uint64_t widen_operand(T v) {
  if constexpr (SIGNED)
    return uint64_t(int64_t(std::make_signed_t<T>(v)));
  else
    return uint64_t(std::make_unsigned_t<T>(v));
}

// One widening instruction: for every active element, the SEW-bit
// destination reference first (it logs the register of narrow element i),
// then the second operand (vs1[i] or x[rs1] under the E limit, taken signed
// when S1), then vs2[i] (narrow, taken signed when S2, or wide), then, for
// the multiply-adds (ACC), the old wide vd[i]; vd[i] := the low 2*SEW bits
// of fn(vs2, op, old), stored through a 2*SEW-bit reference.
template <vwide_t FORM, bool S2, bool S1, bool ACC, class Fn>
void widen(vframe_t& f, Fn fn) {
  constexpr vop_t OP = (FORM == vwide_t::vv || FORM == vwide_t::wv) ? vop_t::vv : vop_t::vx;
  constexpr bool WIDE_VS2 = FORM == vwide_t::wv || FORM == vwide_t::wx;
  wide_elements<false>(
      f, [&] { shape_widen(f, WIDE_VS2, OP == vop_t::vv); },
      [&](auto t, auto w, reg_t i) {
        using T = decltype(t);
        using W = decltype(w);
        f.vu.elt<T>(f.vd, i, true);
        const uint64_t o = widen_operand<S1>(operand<T, OP>(f, i));
        uint64_t a;
        if constexpr (WIDE_VS2)
          a = f.vu.elt<W>(f.vs2, i);
        else
          a = widen_operand<S2>(f.vu.elt<T>(f.vs2, i));
        const uint64_t old = ACC ? uint64_t(f.vu.elt<W>(f.vd, i)) : 0;
        f.vu.elt<W>(f.vd, i, true) = W(fn(a, o, old));
      });
}
