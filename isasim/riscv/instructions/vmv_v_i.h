// vmv_v_i: vd[i] = simm5, unmasked
#pragma once

#include "riscv/instructions/vector_move.h"

// Shares move_elements with vmv.v.v and vmv.v.x; vop_t::vi picks simm5 as the source.
[[gnu::noinline]] inline void vwork_vmv_v_i(vframe_t& f) { move_elements<vop_t::vi>(f); }

template <class C>
reg_t insn_vmv_v_i(C& c) {
  return vec_run(c, vwork_vmv_v_i);
}
