// vrol.vv: vd[i] = vs2[i] rotated left by vs1[i] AND (SEW - 1)
#pragma once

#include "riscv/instructions/vector_bits.h"

[[gnu::noinline]] inline void vwork_vrol_vv(vframe_t& f) {
  vbb_binary<vop_t::vv>(f, [](auto e, auto s) { return vbits_rotate<true>(e, s); });
}

template <class C>
reg_t insn_vrol_vv(C& c) {
  return vec_run(c, vwork_vrol_vv);
}
