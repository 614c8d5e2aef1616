// vfsgnjn.vf: vd[i] = the magnitude of vs2[i] with the inverted sign of f[rs1]
#pragma once

#include "riscv/instructions/vector_fp_frame.h"

[[gnu::noinline]] inline void vwork_vfsgnjn_vf(vframe_t& f) {
  vfp_single_width<vfop_t::vf>(f,
                               [](auto, auto a, auto o, auto) { return fp_sgnj(a, o, FP_SGNJN); });
}

template <class C>
reg_t insn_vfsgnjn_vf(C& c) {
  return vec_run(c, vwork_vfsgnjn_vf);
}
