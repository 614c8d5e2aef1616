// vfnmacc.vv: vd[i] = -(vs1 * vs2) - vd, one rounding
#pragma once

#include "riscv/instructions/vector_fp_frame.h"

[[gnu::noinline]] inline void vwork_vfnmacc_vv(vframe_t& f) {
  vfp_single_width<vfop_t::vv>(
      f, [](auto L, auto a, auto o, auto d) { return L.mulAdd(fp_neg(a), o, fp_neg(d)); });
}

template <class C>
reg_t insn_vfnmacc_vv(C& c) {
  return vec_run(c, vwork_vfnmacc_vv);
}
