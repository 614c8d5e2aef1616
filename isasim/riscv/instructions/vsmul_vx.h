// vsmul.vx: vd[i] = vs2[i] * x[rs1] >> (SEW - 1), signed, rounded by vxrm, saturated (vxsat)
#pragma once

#include "riscv/instructions/vector_fixed.h"

[[gnu::noinline]] inline void vwork_vsmul_vx(vframe_t& f) {
  fixed_same_width<true, vop_t::vx, vfix_round_saturate>(f, [](auto a, auto b, vxrm_t m) {
    return vfix_roundoff(vfix_wide(a) * vfix_wide(b), 8 * sizeof(a) - 1, m);
  });
}

template <class C>
reg_t insn_vsmul_vx(C& c) {
  return vec_run(c, vwork_vsmul_vx);
}
