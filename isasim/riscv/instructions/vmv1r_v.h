// vmv1r_v: copies one whole register
#pragma once

#include "riscv/instructions/vector_move.h"

[[gnu::noinline]] inline void vwork_vmv1r_v(vframe_t& f) { vmove_whole(f); }

template <class C>
reg_t insn_vmv1r_v(C& c) {
  return vec_run(c, vwork_vmv1r_v);
}
