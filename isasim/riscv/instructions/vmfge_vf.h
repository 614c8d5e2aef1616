// vmfge.vf: mask bit i of vd = vs2[i] >= f[rs1] (signalling, operands swapped)
#pragma once

#include "riscv/instructions/vector_fp_frame.h"

[[gnu::noinline]] inline void vwork_vmfge_vf(vframe_t& f) {
  vfp_compare<vfop_t::vf>(f, [](auto L, auto a, auto o) { return L.le(o, a); });
}

template <class C>
reg_t insn_vmfge_vf(C& c) {
  return vec_run(c, vwork_vmfge_vf);
}
