// vfwredusum.vs: as vfwredosum.vs; with no active element a NaN seed becomes the canonical NaN
#pragma once

#include "riscv/instructions/vector_fp_frame.h"

[[gnu::noinline]] inline void vwork_vfwredusum_vs(vframe_t& f) {
  vfp_wreduce_sum(f, vfp_empty_t::canonical_nan);
}

template <class C>
reg_t insn_vfwredusum_vs(C& c) {
  return vec_run(c, vwork_vfwredusum_vs);
}
