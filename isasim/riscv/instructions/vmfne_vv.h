// vmfne.vv: mask bit i of vd = vs2[i] != vs1[i] (quiet)
#pragma once

#include "riscv/instructions/vector_fp_frame.h"

[[gnu::noinline]] inline void vwork_vmfne_vv(vframe_t& f) {
  vfp_compare<vfop_t::vv>(f, [](auto L, auto a, auto o) { return !L.eq(a, o); });
}

template <class C>
reg_t insn_vmfne_vv(C& c) {
  return vec_run(c, vwork_vmfne_vv);
}
