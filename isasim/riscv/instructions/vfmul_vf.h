// vfmul.vf: vd[i] = vs2[i] * f[rs1], rounded by frm
#pragma once

#include "riscv/instructions/vector_fp_frame.h"

[[gnu::noinline]] inline void vwork_vfmul_vf(vframe_t& f) {
  vfp_single_width<vfop_t::vf>(f, [](auto L, auto a, auto o, auto) { return L.mul(a, o); });
}

template <class C>
reg_t insn_vfmul_vf(C& c) {
  return vec_run(c, vwork_vfmul_vf);
}
