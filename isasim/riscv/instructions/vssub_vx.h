// vssub.vx: vd[i] = vs2[i] - x[rs1], signed, saturated (vxsat)
#pragma once

#include "riscv/instructions/vector_fixed.h"

[[gnu::noinline]] inline void vwork_vssub_vx(vframe_t& f) {
  // The difference is taken on wide values; with SEW 8, -100 - 50 = -150 saturates to -128 and
  // sets vxsat.
  fixed_same_width<true, vop_t::vx, vfix_saturate>(
      f, [](auto a, auto b, vxrm_t) { return vfix_wide(a) - vfix_wide(b); });
}

template <class C>
reg_t insn_vssub_vx(C& c) {
  return vec_run(c, vwork_vssub_vx);
}
