// vsaddu.vv: vd[i] = vs2[i] + vs1[i], unsigned, saturated (vxsat)
#pragma once

#include "riscv/instructions/vector_fixed.h"

[[gnu::noinline]] inline void vwork_vsaddu_vv(vframe_t& f) {
  // Unsigned flag: with SEW 8, 200 + 100 = 300 in the wide sum, which vfix_saturate clamps to 255,
  // setting vxsat.
  fixed_same_width<false, vop_t::vv, vfix_saturate>(
      f, [](auto a, auto b, vxrm_t) { return vfix_wide(a) + vfix_wide(b); });
}

template <class C>
reg_t insn_vsaddu_vv(C& c) {
  return vec_run(c, vwork_vsaddu_vv);
}
