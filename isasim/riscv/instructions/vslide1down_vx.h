// vslide1down_vx: vd[vl - 1] = x[rs1], vd[i] = vs2[i + 1]
#pragma once

#include "riscv/instructions/vector_perm.h"

// Marked noinline, so every instantiation of insn_vslide1down_vx below hands vec_run this one
// shared body.
[[gnu::noinline]] inline void vwork_vslide1down_vx(vframe_t& f) { slide1_down(f); }

template <class C>
reg_t insn_vslide1down_vx(C& c) {
  return vec_run(c, vwork_vslide1down_vx);
}
