// vsext_vf8: vd[i] = sign extension of the SEW/8-bit vs2[i]
#pragma once

#include "riscv/instructions/vector_move.h"

[[gnu::noinline]] inline void vwork_vsext_vf8(vframe_t& f) { sign_extend_elements<8>(f); }

template <class C>
reg_t insn_vsext_vf8(C& c) {
  return vec_run(c, vwork_vsext_vf8);
}
