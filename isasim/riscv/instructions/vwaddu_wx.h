// vwaddu.wx: vd[i] = vs2[i] + zext(x[rs1]), vs2 and vd 2*SEW bits
#pragma once

#include "riscv/instructions/vector_widen.h"

[[gnu::noinline]] inline void vwork_vwaddu_wx(vframe_t& f) {
  widen<vwide_t::wx, false, false, false>(f,
                                          [](uint64_t a, uint64_t o, uint64_t) { return a + o; });
}

template <class C>
reg_t insn_vwaddu_wx(C& c) {
  return vec_run(c, vwork_vwaddu_wx);
}
