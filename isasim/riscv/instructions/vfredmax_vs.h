// vfredmax.vs: vd[0] = the maximum of vs1[0] and the active vs2[i]
#pragma once

#include "riscv/instructions/vector_fp_frame.h"

[[gnu::noinline]] inline void vwork_vfredmax_vs(vframe_t& f) {
  vfp_reduce(f, vfp_empty_t::seed, [](auto L, auto acc, auto e) { return L.max(acc, e); });
}

template <class C>
reg_t insn_vfredmax_vs(C& c) {
  return vec_run(c, vwork_vfredmax_vs);
}
