// vmv_s_x: element 0 of vd = x[rs1]
#pragma once

#include "riscv/instructions/vector_move.h"

[[gnu::noinline]] inline void vwork_vmv_s_x(vframe_t& f) { vmove_s_x(f); }

template <class C>
reg_t insn_vmv_s_x(C& c) {
  return vec_run(c, vwork_vmv_s_x);
}
