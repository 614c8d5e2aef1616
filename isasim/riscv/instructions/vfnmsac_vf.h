// vfnmsac.vf: vd[i] = -(f[rs1] * vs2) + vd, one rounding
#pragma once

#include "riscv/instructions/vector_fp_frame.h"

[[gnu::noinline]] inline void vwork_vfnmsac_vf(vframe_t& f) {
  vfp_single_width<vfop_t::vf>(
      f, [](auto L, auto a, auto o, auto d) { return L.mulAdd(o, fp_neg(a), d); });
}

template <class C>
reg_t insn_vfnmsac_vf(C& c) {
  return vec_run(c, vwork_vfnmsac_vf);
}
