// vwredsum.vs: 2*SEW-bit vd[0] = vs1[0] + the active vs2[i] sign-extended, modulo 2^(2*SEW)
#pragma once

#include "riscv/instructions/vector_reduce.h"

[[gnu::noinline]] inline void vwork_vwredsum_vs(vframe_t& f) { reduce_widening_sum<true>(f); }

template <class C>
reg_t insn_vwredsum_vs(C& c) {
  return vec_run(c, vwork_vwredsum_vs);
}
