// vsll.vx: vd[i] = vs2[i] shifted left by the low log2(SEW) bits of x[rs1]
#pragma once

#include "riscv/instructions/vector_int.h"

[[gnu::noinline]] inline void vwork_vsll_vx(vframe_t& f) {
  single_width<false, vop_t::vx>(f, [](auto a, auto o, auto) { return a << vshift_amount(o); });
}

template <class C>
reg_t insn_vsll_vx(C& c) {
  return vec_run(c, vwork_vsll_vx);
}
