// vmerge.vvm: vd[i] = vs1[i] when v0 bit i is set, else vs2[i]
#pragma once

#include "riscv/instructions/vector_int.h"

[[gnu::noinline]] inline void vwork_vmerge_vvm(vframe_t& f) { merge_elements<vop_t::vv>(f); }

template <class C>
reg_t insn_vmerge_vvm(C& c) {
  return vec_run(c, vwork_vmerge_vvm);
}
