// vsbc.vvm: vd[i] = vs2[i] - vs1[i] - v0 bit i, wrapping
#pragma once

#include "riscv/instructions/vector_int.h"

[[gnu::noinline]] inline void vwork_vsbc_vvm(vframe_t& f) {
  carry_into_elements<vop_t::vv>(f, [](auto a, auto o, bool b) { return a - o - b; });
}

template <class C>
reg_t insn_vsbc_vvm(C& c) {
  return vec_run(c, vwork_vsbc_vvm);
}
