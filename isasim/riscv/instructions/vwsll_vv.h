// vwsll.vv: vd[i] (2*SEW) = vs2[i] zero-extended, shifted left by vs1[i] AND (2*SEW - 1)
#pragma once

#include "riscv/instructions/vector_bits.h"

[[gnu::noinline]] inline void vwork_vwsll_vv(vframe_t& f) { vbb_wsll<vop_t::vv>(f); }

template <class C>
reg_t insn_vwsll_vv(C& c) {
  return vec_run(c, vwork_vwsll_vv);
}
