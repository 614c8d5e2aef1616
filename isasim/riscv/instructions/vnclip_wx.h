// vnclip.wx: vd[i] = 2*SEW-bit vs2[i] >> (low log2(2*SEW) bits of x[rs1]), signed, rounded by vxrm,
// clipped to SEW bits (vxsat)
#pragma once

#include "riscv/instructions/vector_fixed.h"

[[gnu::noinline]] inline void vwork_vnclip_wx(vframe_t& f) { fixed_clip<true, vop_t::vx>(f); }

template <class C>
reg_t insn_vnclip_wx(C& c) {
  return vec_run(c, vwork_vnclip_wx);
}
