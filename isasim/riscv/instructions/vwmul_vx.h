// vwmul.vx: vd[i] = sext(vs2[i]) * sext(x[rs1]), 2*SEW bits
#pragma once

#include "riscv/instructions/vector_widen.h"

[[gnu::noinline]] inline void vwork_vwmul_vx(vframe_t& f) {
  // Same flags as vwmul.vv, so x[rs1] is sign-extended like vs2[i]; with SEW 8, -3 * 4 gives
  // 0xfff4.
  widen<vwide_t::vx, true, true, false>(f, [](uint64_t a, uint64_t o, uint64_t) { return a * o; });
}

template <class C>
reg_t insn_vwmul_vx(C& c) {
  return vec_run(c, vwork_vwmul_vx);
}
