// vfwredosum.vs: vd[0] (2 * SEW) = vs1[0] + the active vs2[i] widened, in ascending order
#pragma once

#include "riscv/instructions/vector_fp_frame.h"

[[gnu::noinline]] inline void vwork_vfwredosum_vs(vframe_t& f) {
  vfp_wreduce_sum(f, vfp_empty_t::seed);
}

template <class C>
reg_t insn_vfwredosum_vs(C& c) {
  return vec_run(c, vwork_vfwredosum_vs);
}
