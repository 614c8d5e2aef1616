// vmfeq.vf: mask bit i of vd = vs2[i] = f[rs1] (quiet)
#pragma once

#include "riscv/instructions/vector_fp_frame.h"

[[gnu::noinline]] inline void vwork_vmfeq_vf(vframe_t& f) {
  vfp_compare<vfop_t::vf>(f, [](auto L, auto a, auto o) { return L.eq(a, o); });
}

template <class C>
reg_t insn_vmfeq_vf(C& c) {
  return vec_run(c, vwork_vmfeq_vf);
}
