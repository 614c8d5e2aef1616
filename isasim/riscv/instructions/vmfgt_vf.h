// vmfgt.vf: mask bit i of vd = vs2[i] > f[rs1] (signalling, operands swapped)
#pragma once

#include "riscv/instructions/vector_fp_frame.h"

[[gnu::noinline]] inline void vwork_vmfgt_vf(vframe_t& f) {
  vfp_compare<vfop_t::vf>(f, [](auto L, auto a, auto o) { return L.lt(o, a); });
}

template <class C>
reg_t insn_vmfgt_vf(C& c) {
  return vec_run(c, vwork_vmfgt_vf);
}
