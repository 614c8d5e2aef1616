// vsrl.vx: vd[i] = vs2[i] shifted right, zeros in, by the low log2(SEW) bits of x[rs1]
#pragma once

#include "riscv/instructions/vector_int.h"

[[gnu::noinline]] inline void vwork_vsrl_vx(vframe_t& f) {
  single_width<false, vop_t::vx>(f, [](auto a, auto o, auto) { return a >> vshift_amount(o); });
}

template <class C>
reg_t insn_vsrl_vx(C& c) {
  return vec_run(c, vwork_vsrl_vx);
}
