// vfmin.vf: vd[i] = the minimum of vs2[i] and f[rs1] (-0 below +0, one NaN gives the other operand)
#pragma once

#include "riscv/instructions/vector_fp_frame.h"

[[gnu::noinline]] inline void vwork_vfmin_vf(vframe_t& f) {
  vfp_single_width<vfop_t::vf>(f, [](auto L, auto a, auto o, auto) { return L.min(a, o); });
}

template <class C>
reg_t insn_vfmin_vf(C& c) {
  return vec_run(c, vwork_vfmin_vf);
}
