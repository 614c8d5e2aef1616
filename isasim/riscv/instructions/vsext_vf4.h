// vsext_vf4: vd[i] = sign extension of the SEW/4-bit vs2[i]
#pragma once

#include "riscv/instructions/vector_move.h"

[[gnu::noinline]] inline void vwork_vsext_vf4(vframe_t& f) { sign_extend_elements<4>(f); }

template <class C>
reg_t insn_vsext_vf4(C& c) {
  return vec_run(c, vwork_vsext_vf4);
}
