// vredand.vs: vd[0] = vs1[0] AND the active vs2[i]
#pragma once

#include "riscv/instructions/vector_reduce.h"

[[gnu::noinline]] inline void vwork_vredand_vs(vframe_t& f) {
  reduce_single<false>(f, [](auto acc, auto e) { return acc & e; });
}

template <class C>
reg_t insn_vredand_vs(C& c) {
  return vec_run(c, vwork_vredand_vs);
}
