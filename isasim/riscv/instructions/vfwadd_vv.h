// vfwadd.vv: vd[i] = a + b at 2*SEW, a = vs2[i] widened, b = vs1[i] widened, one rounding by frm
#pragma once

#include "riscv/instructions/vector_fp_conv.h"

[[gnu::noinline]] inline void vwork_vfwadd_vv(vframe_t& f) {
  vfp_widening<vfw_form_t::vv>(f, [](auto L, auto a, auto b, auto) { return L.add(a, b); });
}

template <class C>
reg_t insn_vfwadd_vv(C& c) {
  return vec_run(c, vwork_vfwadd_vv);
}
