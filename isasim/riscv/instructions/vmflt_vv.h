// vmflt.vv: mask bit i of vd = vs2[i] < vs1[i] (signalling)
#pragma once

#include "riscv/instructions/vector_fp_frame.h"

[[gnu::noinline]] inline void vwork_vmflt_vv(vframe_t& f) {
  vfp_compare<vfop_t::vv>(f, [](auto L, auto a, auto o) { return L.lt(a, o); });
}

template <class C>
reg_t insn_vmflt_vv(C& c) {
  return vec_run(c, vwork_vmflt_vv);
}
