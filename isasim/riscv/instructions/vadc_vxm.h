// vadc.vxm: vd[i] = vs2[i] + x[rs1] + v0 bit i, wrapping
#pragma once

#include "riscv/instructions/vector_int.h"

[[gnu::noinline]] inline void vwork_vadc_vxm(vframe_t& f) {
  carry_into_elements<vop_t::vx>(f, [](auto a, auto o, bool c) { return a + o + c; });
}

template <class C>
reg_t insn_vadc_vxm(C& c) {
  return vec_run(c, vwork_vadc_vxm);
}
