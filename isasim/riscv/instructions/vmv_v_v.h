// vmv_v_v: vd[i] = vs1[i], unmasked
#pragma once

#include "riscv/instructions/vector_move.h"

// vop_t::vv makes move_elements take vd[i] from vs1[i]; vmv.v.x and vmv.v.i share it.
[[gnu::noinline]] inline void vwork_vmv_v_v(vframe_t& f) { move_elements<vop_t::vv>(f); }

template <class C>
reg_t insn_vmv_v_v(C& c) {
  return vec_run(c, vwork_vmv_v_v);
}
