// vsmul.vv: vd[i] = vs2[i] * vs1[i] >> (SEW - 1), signed, rounded by vxrm, saturated (vxsat)
#pragma once

#include "riscv/instructions/vector_fixed.h"

[[gnu::noinline]] inline void vwork_vsmul_vv(vframe_t& f) {
  fixed_same_width<true, vop_t::vv, vfix_round_saturate>(f, [](auto a, auto b, vxrm_t m) {
    return vfix_roundoff(vfix_wide(a) * vfix_wide(b), 8 * sizeof(a) - 1, m);
  });
}

template <class C>
reg_t insn_vsmul_vv(C& c) {
  return vec_run(c, vwork_vsmul_vv);
}
