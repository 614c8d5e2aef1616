// vnclip.wi: vd[i] = 2*SEW-bit vs2[i] >> (low log2(2*SEW) bits of uimm5), signed, rounded by vxrm,
// clipped to SEW bits (vxsat)
#pragma once

#include "riscv/instructions/vector_fixed.h"

[[gnu::noinline]] inline void vwork_vnclip_wi(vframe_t& f) {
  fixed_clip<true, vop_t::vi_unsigned>(f);
}

template <class C>
reg_t insn_vnclip_wi(C& c) {
  return vec_run(c, vwork_vnclip_wi);
}
