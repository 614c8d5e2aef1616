// vcpop.v: vd[i] = the set bits of vs2[i]
#pragma once

#include "riscv/instructions/vector_bits.h"

[[gnu::noinline]] inline void vwork_vcpop_v(vframe_t& f) {
  vbb_unary(f, [](auto e) { return decltype(e)(__builtin_popcountll(e)); });
}

template <class C>
reg_t insn_vcpop_v(C& c) {
  return vec_run(c, vwork_vcpop_v);
}
