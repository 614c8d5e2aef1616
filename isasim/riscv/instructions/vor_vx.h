// vor.vx: vd[i] = vs2[i] OR x[rs1]
#pragma once

#include "riscv/instructions/vector_int.h"

[[gnu::noinline]] inline void vwork_vor_vx(vframe_t& f) {
  // OR gives the same bits signed or unsigned, so the unsigned form serves; old vd[i] is ignored.
  single_width<false, vop_t::vx>(f, [](auto a, auto o, auto) { return a | o; });
}

template <class C>
reg_t insn_vor_vx(C& c) {
  return vec_run(c, vwork_vor_vx);
}
