// vfredusum.vs: vd[0] = the sum in the order of vfredosum.vs; with no active element a NaN seed
// becomes the canonical NaN
#pragma once

#include "riscv/instructions/vector_fp_frame.h"

[[gnu::noinline]] inline void vwork_vfredusum_vs(vframe_t& f) {
  vfp_reduce(f, vfp_empty_t::canonical_nan, [](auto L, auto acc, auto e) { return L.add(acc, e); });
}

template <class C>
reg_t insn_vfredusum_vs(C& c) {
  return vec_run(c, vwork_vfredusum_vs);
}
