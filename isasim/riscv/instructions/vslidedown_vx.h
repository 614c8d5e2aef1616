// vslidedown_vx: vd[i] = vs2[i + x[rs1]], 0 beyond VLMAX
#pragma once

#include "riscv/instructions/vector_perm.h"

[[gnu::noinline]] inline void vwork_vslidedown_vx(vframe_t& f) { slide_down<true>(f); }

template <class C>
reg_t insn_vslidedown_vx(C& c) {
  return vec_run(c, vwork_vslidedown_vx);
}
