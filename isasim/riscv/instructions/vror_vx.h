// vror.vx: vd[i] = vs2[i] rotated right by x[rs1] AND (SEW - 1)
#pragma once

#include "riscv/instructions/vector_bits.h"

[[gnu::noinline]] inline void vwork_vror_vx(vframe_t& f) { vbb_rotate_by<false>(f, true); }

template <class C>
reg_t insn_vror_vx(C& c) {
  return vec_run(c, vwork_vror_vx);
}
