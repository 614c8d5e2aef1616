// vwaddu.vx: vd[i] = zext(vs2[i]) + zext(x[rs1]), 2*SEW bits
#pragma once

#include "riscv/instructions/vector_widen.h"

[[gnu::noinline]] inline void vwork_vwaddu_vx(vframe_t& f) {
  // All flags false: both operands zero-extended and vd not read; with SEW 8, 0xff + 0xff = 0x1fe
  // fits the 16-bit result.
  widen<vwide_t::vx, false, false, false>(f,
                                          [](uint64_t a, uint64_t o, uint64_t) { return a + o; });
}

template <class C>
reg_t insn_vwaddu_vx(C& c) {
  return vec_run(c, vwork_vwaddu_vx);
}
