// vdivu.vx: vd[i] = unsigned vs2[i] / x[rs1]; by zero all ones
#pragma once

#include "riscv/instructions/vector_int.h"

[[gnu::noinline]] inline void vwork_vdivu_vx(vframe_t& f) {
  single_width<false, vop_t::vx>(f, [](auto a, auto o, auto) { return vdiv_elt(a, o); });
}

template <class C>
reg_t insn_vdivu_vx(C& c) {
  return vec_run(c, vwork_vdivu_vx);
}
