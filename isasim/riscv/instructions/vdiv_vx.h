// vdiv.vx: vd[i] = signed vs2[i] / x[rs1], truncated; by zero all ones; overflow gives vs2[i]
#pragma once

#include "riscv/instructions/vector_int.h"

[[gnu::noinline]] inline void vwork_vdiv_vx(vframe_t& f) {
  single_width<true, vop_t::vx>(f, [](auto a, auto o, auto) { return vdiv_elt(a, o); });
}

template <class C>
reg_t insn_vdiv_vx(C& c) {
  return vec_run(c, vwork_vdiv_vx);
}
