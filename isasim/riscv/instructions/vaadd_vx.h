// vaadd.vx: vd[i] = (vs2[i] + x[rs1]) / 2, signed, rounded by vxrm
#pragma once

#include "riscv/instructions/vector_fixed.h"

[[gnu::noinline]] inline void vwork_vaadd_vx(vframe_t& f) {
  fixed_same_width<true, vop_t::vx, vfix_round>(
      f, [](auto a, auto b, vxrm_t m) { return vfix_roundoff(vfix_wide(a) + vfix_wide(b), 1, m); });
}

template <class C>
reg_t insn_vaadd_vx(C& c) {
  return vec_run(c, vwork_vaadd_vx);
}
