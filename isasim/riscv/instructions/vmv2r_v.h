// vmv2r_v: copies a group of two whole registers
#pragma once

#include "riscv/instructions/vector_move.h"

[[gnu::noinline]] inline void vwork_vmv2r_v(vframe_t& f) { vmove_whole(f); }

template <class C>
reg_t insn_vmv2r_v(C& c) {
  return vec_run(c, vwork_vmv2r_v);
}
