// vrol.vx: vd[i] = vs2[i] rotated left by x[rs1] AND (SEW - 1)
#pragma once

#include "riscv/instructions/vector_bits.h"

[[gnu::noinline]] inline void vwork_vrol_vx(vframe_t& f) { vbb_rotate_by<true>(f, true); }

template <class C>
reg_t insn_vrol_vx(C& c) {
  return vec_run(c, vwork_vrol_vx);
}
