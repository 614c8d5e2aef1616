// The narrowing right shifts: 2*SEW-bit elements of vs2 shifted and cut to
// SEW bits in vd, in order B.
#pragma once

#include <cstdint>

#include "riscv/instructions/vector_int.h"

// The narrowing shape checks, in order: LMUL at most 4, 2*SEW within ELEN,
// vs2 aligned to 2*LMUL, vd to LMUL, a masked form not writing v0, vd's
// group clear of vs2's unless vd = vs2, and (.wv) vs1 aligned to LMUL.
inline void shape_narrow(const vframe_t& f, bool has_vs1) {
  f.require(f.lmul() <= 4.0f);
  f.require(2 * f.vu.vsew <= f.vu.ELEN);
  const reg_t n = f.lmul_int();
  const reg_t wide = reg_t(2.0f * f.lmul());
  f.require(vframe_t::aligned(f.vs2, wide));
  f.require(vframe_t::aligned(f.vd, n));
  f.require(f.vm || f.vd != 0);
  if (f.vd != f.vs2)
    f.require(!vframe_t::overlap(f.vd, std::max<reg_t>(1, n), f.vs2, std::max<reg_t>(1, wide)));
  if (has_vs1) f.require(vframe_t::aligned(f.vs1, n));
}

// vnsrl / vnsra: per active element the destination reference, the shift
// operand (masked to 2*SEW - 1), then vs2[i] at 2*SEW bits; vd[i] := the low
// SEW bits of the shifted value.
template <bool ARITH, vop_t OP>
void narrow_shift(vframe_t& f) {
  wide_elements<false>(
      f, [&] { shape_narrow(f, OP == vop_t::vv); },
      [&](auto t, auto w, reg_t i) {
        using T = decltype(t);
        using W = decltype(w);
        using SW = std::make_signed_t<W>;
        T& d = f.vu.elt<T>(f.vd, i, true);
        const unsigned sh = unsigned(operand<T, OP>(f, i)) & (16 * sizeof(T) - 1);
        const W a = f.vu.elt<W>(f.vs2, i);
        d = ARITH ? T(SW(a) >> sh) : T(a >> sh);
      });
}
