// vsadd.vi: vd[i] = vs2[i] + simm5, signed, saturated (vxsat)
#pragma once

#include "riscv/instructions/vector_fixed.h"

[[gnu::noinline]] inline void vwork_vsadd_vi(vframe_t& f) {
  // The sum is taken on vfix_wide values, so it cannot wrap before vfix_saturate clamps it to the
  // signed range.
  fixed_same_width<true, vop_t::vi, vfix_saturate>(
      f, [](auto a, auto b, vxrm_t) { return vfix_wide(a) + vfix_wide(b); });
}

template <class C>
reg_t insn_vsadd_vi(C& c) {
  return vec_run(c, vwork_vsadd_vi);
}
