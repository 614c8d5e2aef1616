// vfmv.v.f: vd[i] = f[rs1] for every i below vl
#pragma once

#include "riscv/instructions/vector_fp_frame.h"

[[gnu::noinline]] inline void vwork_vfmv_v_f(vframe_t& f) { vfp_splat(f); }

template <class C>
reg_t insn_vfmv_v_f(C& c) {
  return vec_run(c, vwork_vfmv_v_f);
}
