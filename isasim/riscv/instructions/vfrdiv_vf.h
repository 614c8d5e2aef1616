// vfrdiv.vf: vd[i] = f[rs1] / vs2[i], rounded by frm
#pragma once

#include "riscv/instructions/vector_fp_frame.h"

[[gnu::noinline]] inline void vwork_vfrdiv_vf(vframe_t& f) {
  vfp_single_width<vfop_t::vf>(f, [](auto L, auto a, auto o, auto) { return L.div(o, a); });
}

template <class C>
reg_t insn_vfrdiv_vf(C& c) {
  return vec_run(c, vwork_vfrdiv_vf);
}
