// vfmax.vv: vd[i] = the maximum of vs2[i] and vs1[i] (+0 above -0, one NaN gives the other operand)
#pragma once

#include "riscv/instructions/vector_fp_frame.h"

[[gnu::noinline]] inline void vwork_vfmax_vv(vframe_t& f) {
  vfp_single_width<vfop_t::vv>(f, [](auto L, auto a, auto o, auto) { return L.max(a, o); });
}

template <class C>
reg_t insn_vfmax_vv(C& c) {
  return vec_run(c, vwork_vfmax_vv);
}
