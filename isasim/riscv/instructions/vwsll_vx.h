// vwsll.vx: vd[i] (2*SEW) = vs2[i] zero-extended, shifted left by x[rs1] AND (2*SEW - 1)
#pragma once

#include "riscv/instructions/vector_bits.h"

[[gnu::noinline]] inline void vwork_vwsll_vx(vframe_t& f) { vbb_wsll<vop_t::vx>(f); }

template <class C>
reg_t insn_vwsll_vx(C& c) {
  return vec_run(c, vwork_vwsll_vx);
}
