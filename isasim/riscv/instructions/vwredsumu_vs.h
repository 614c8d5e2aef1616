// vwredsumu.vs: 2*SEW-bit vd[0] = vs1[0] + the active vs2[i] zero-extended, modulo 2^(2*SEW)
#pragma once

#include "riscv/instructions/vector_reduce.h"

[[gnu::noinline]] inline void vwork_vwredsumu_vs(vframe_t& f) { reduce_widening_sum<false>(f); }

template <class C>
reg_t insn_vwredsumu_vs(C& c) {
  return vec_run(c, vwork_vwredsumu_vs);
}
