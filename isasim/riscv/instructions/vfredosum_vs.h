// vfredosum.vs: vd[0] = vs1[0] + the active vs2[i] in ascending order, rounded after each
#pragma once

#include "riscv/instructions/vector_fp_frame.h"

[[gnu::noinline]] inline void vwork_vfredosum_vs(vframe_t& f) {
  vfp_reduce(f, vfp_empty_t::seed, [](auto L, auto acc, auto e) { return L.add(acc, e); });
}

template <class C>
reg_t insn_vfredosum_vs(C& c) {
  return vec_run(c, vwork_vfredosum_vs);
}
