// vredsum.vs: vd[0] = vs1[0] + the active vs2[i], modulo 2^SEW
#pragma once

#include "riscv/instructions/vector_reduce.h"

[[gnu::noinline]] inline void vwork_vredsum_vs(vframe_t& f) {
  reduce_single<false>(f, [](auto acc, auto e) { return vwrap_add(acc, e); });
}

template <class C>
reg_t insn_vredsum_vs(C& c) {
  return vec_run(c, vwork_vredsum_vs);
}
