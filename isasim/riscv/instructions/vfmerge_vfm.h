// vfmerge.vfm: vd[i] = f[rs1] where mask bit i is set, else vs2[i], for every i below vl
#pragma once

#include "riscv/instructions/vector_fp_frame.h"

[[gnu::noinline]] inline void vwork_vfmerge_vfm(vframe_t& f) { vfp_merge(f); }

template <class C>
reg_t insn_vfmerge_vfm(C& c) {
  return vec_run(c, vwork_vfmerge_vfm);
}
