// vfnmsub.vv: vd[i] = -(vs1 * vd) + vs2, one rounding
#pragma once

#include "riscv/instructions/vector_fp_frame.h"

[[gnu::noinline]] inline void vwork_vfnmsub_vv(vframe_t& f) {
  vfp_single_width<vfop_t::vv>(
      f, [](auto L, auto a, auto o, auto d) { return L.mulAdd(fp_neg(d), o, a); });
}

template <class C>
reg_t insn_vfnmsub_vv(C& c) {
  return vec_run(c, vwork_vfnmsub_vv);
}
