// vfnmadd.vf: vd[i] = -(f[rs1] * vd) - vs2, one rounding
#pragma once

#include "riscv/instructions/vector_fp_frame.h"

// The lambda gets a = vs2[i], o = f[rs1] and d = the old vd[i]. Negating d and a before the single
// fused mulAdd gives -(vd * f[rs1]) - vs2[i], rounded once.
[[gnu::noinline]] inline void vwork_vfnmadd_vf(vframe_t& f) {
  vfp_single_width<vfop_t::vf>(
      f, [](auto L, auto a, auto o, auto d) { return L.mulAdd(fp_neg(d), o, fp_neg(a)); });
}

template <class C>
reg_t insn_vfnmadd_vf(C& c) {
  return vec_run(c, vwork_vfnmadd_vf);
}
