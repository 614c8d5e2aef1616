// vmv_v_x: vd[i] = x[rs1], unmasked
#pragma once

#include "riscv/instructions/vector_move.h"

// vop_t::vx makes move_elements use the one scalar x[rs1] as the value of vd[i].
[[gnu::noinline]] inline void vwork_vmv_v_x(vframe_t& f) { move_elements<vop_t::vx>(f); }

template <class C>
reg_t insn_vmv_v_x(C& c) {
  return vec_run(c, vwork_vmv_v_x);
}
