// vmadc.vx: mask bit i of vd = carry out of vs2[i] + op (+ v0 bit i when vm is clear)
#pragma once

#include "riscv/instructions/vector_int.h"

[[gnu::noinline]] inline void vwork_vmadc_vx(vframe_t& f) {
  carry_into_mask<vop_t::vx>(f, [](auto a, auto o, bool c) { return vcarry_out(a, o, c); });
}

template <class C>
reg_t insn_vmadc_vx(C& c) {
  return vec_run(c, vwork_vmadc_vx);
}
