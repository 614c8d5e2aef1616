// vfmax.vf: vd[i] = the maximum of vs2[i] and f[rs1] (+0 above -0, one NaN gives the other operand)
#pragma once

#include "riscv/instructions/vector_fp_frame.h"

[[gnu::noinline]] inline void vwork_vfmax_vf(vframe_t& f) {
  vfp_single_width<vfop_t::vf>(f, [](auto L, auto a, auto o, auto) { return L.max(a, o); });
}

template <class C>
reg_t insn_vfmax_vf(C& c) {
  return vec_run(c, vwork_vfmax_vf);
}
