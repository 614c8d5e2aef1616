// vslideup_vx: vd[i] = vs2[i - x[rs1]] from element x[rs1] up
#pragma once

#include "riscv/instructions/vector_perm.h"

[[gnu::noinline]] inline void vwork_vslideup_vx(vframe_t& f) { slide_up<true>(f); }

template <class C>
reg_t insn_vslideup_vx(C& c) {
  return vec_run(c, vwork_vslideup_vx);
}
