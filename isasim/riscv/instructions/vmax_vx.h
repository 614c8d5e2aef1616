// vmax.vx: vd[i] = the larger of signed vs2[i] and x[rs1]
#pragma once

#include "riscv/instructions/vector_int.h"

[[gnu::noinline]] inline void vwork_vmax_vx(vframe_t& f) {
  single_width<true, vop_t::vx>(f, [](auto a, auto o, auto) { return a > o ? a : o; });
}

template <class C>
reg_t insn_vmax_vx(C& c) {
  return vec_run(c, vwork_vmax_vx);
}
