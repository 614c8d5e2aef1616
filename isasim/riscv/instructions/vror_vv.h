// vror.vv: vd[i] = vs2[i] rotated right by vs1[i] AND (SEW - 1)
#pragma once

#include "riscv/instructions/vector_bits.h"

[[gnu::noinline]] inline void vwork_vror_vv(vframe_t& f) {
  vbb_binary<vop_t::vv>(f, [](auto e, auto s) { return vbits_rotate<false>(e, s); });
}

template <class C>
reg_t insn_vror_vv(C& c) {
  return vec_run(c, vwork_vror_vv);
}
