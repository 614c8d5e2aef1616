// vmsgt.vx: mask bit i of vd = signed vs2[i] > x[rs1]
#pragma once

#include "riscv/instructions/vector_int.h"

[[gnu::noinline]] inline void vwork_vmsgt_vx(vframe_t& f) {
  compare_into_mask<true, vop_t::vx>(f, [](auto a, auto o) { return a > o; });
}

template <class C>
reg_t insn_vmsgt_vx(C& c) {
  return vec_run(c, vwork_vmsgt_vx);
}
