// vredor.vs: vd[0] = vs1[0] OR the active vs2[i]
#pragma once

#include "riscv/instructions/vector_reduce.h"

[[gnu::noinline]] inline void vwork_vredor_vs(vframe_t& f) {
  reduce_single<false>(f, [](auto acc, auto e) { return acc | e; });
}

template <class C>
reg_t insn_vredor_vs(C& c) {
  return vec_run(c, vwork_vredor_vs);
}
