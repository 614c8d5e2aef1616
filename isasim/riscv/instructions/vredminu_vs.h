// vredminu.vs: vd[0] = the least of vs1[0] and the active vs2[i], unsigned
#pragma once

#include "riscv/instructions/vector_reduce.h"

[[gnu::noinline]] inline void vwork_vredminu_vs(vframe_t& f) {
  reduce_single<false>(f, [](auto acc, auto e) { return acc > e ? e : acc; });
}

template <class C>
reg_t insn_vredminu_vs(C& c) {
  return vec_run(c, vwork_vredminu_vs);
}
