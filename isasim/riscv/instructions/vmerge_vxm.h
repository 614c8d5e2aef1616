// vmerge.vxm: vd[i] = x[rs1] when v0 bit i is set, else vs2[i]
#pragma once

#include "riscv/instructions/vector_int.h"

[[gnu::noinline]] inline void vwork_vmerge_vxm(vframe_t& f) { merge_elements<vop_t::vx>(f); }

template <class C>
reg_t insn_vmerge_vxm(C& c) {
  return vec_run(c, vwork_vmerge_vxm);
}
