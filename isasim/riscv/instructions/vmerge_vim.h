// vmerge.vim: vd[i] = simm5 when v0 bit i is set, else vs2[i]
#pragma once

#include "riscv/instructions/vector_int.h"

[[gnu::noinline]] inline void vwork_vmerge_vim(vframe_t& f) { merge_elements<vop_t::vi>(f); }

template <class C>
reg_t insn_vmerge_vim(C& c) {
  return vec_run(c, vwork_vmerge_vim);
}
