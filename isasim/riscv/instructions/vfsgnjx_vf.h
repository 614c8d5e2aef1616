// vfsgnjx.vf: vd[i] = the magnitude of vs2[i] with its sign XOR the sign of f[rs1]
#pragma once

#include "riscv/instructions/vector_fp_frame.h"

[[gnu::noinline]] inline void vwork_vfsgnjx_vf(vframe_t& f) {
  vfp_single_width<vfop_t::vf>(f,
                               [](auto, auto a, auto o, auto) { return fp_sgnj(a, o, FP_SGNJX); });
}

template <class C>
reg_t insn_vfsgnjx_vf(C& c) {
  return vec_run(c, vwork_vfsgnjx_vf);
}
