// vfwmsac.vv: vd[i] = +(b * a) - vd[i] at 2*SEW, a = vs2[i] widened, b = vs1[i] widened, one
// rounding by frm
#pragma once

#include "riscv/instructions/vector_fp_conv.h"

[[gnu::noinline]] inline void vwork_vfwmsac_vv(vframe_t& f) {
  vfp_widening<vfw_form_t::vv>(
      f, [](auto L, auto a, auto b, auto z) { return L.mulAdd(b, a, fp_neg(z)); });
}

template <class C>
reg_t insn_vfwmsac_vv(C& c) {
  return vec_run(c, vwork_vfwmsac_vv);
}
