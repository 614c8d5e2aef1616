// vadd.vx: vd[i] = vs2[i] + x[rs1], wrapping
#pragma once

#include "riscv/instructions/vector_int.h"

// insn_vadd_vx hands vwork_vadd_vx to vec_run; single_width supplies x[rs1] as each element's
// second operand, unsigned since a wrapped sum ignores sign.
[[gnu::noinline]] inline void vwork_vadd_vx(vframe_t& f) {
  single_width<false, vop_t::vx>(f, [](auto a, auto o, auto) { return a + o; });
}

template <class C>
reg_t insn_vadd_vx(C& c) {
  return vec_run(c, vwork_vadd_vx);
}
