// vand.vv: vd[i] = vs2[i] AND vs1[i]
#pragma once

#include "riscv/instructions/vector_int.h"

// Bitwise AND per element through single_width's unsigned form, run by vec_run; the lambda's third
// argument goes unused.
[[gnu::noinline]] inline void vwork_vand_vv(vframe_t& f) {
  single_width<false, vop_t::vv>(f, [](auto a, auto o, auto) { return a & o; });
}

template <class C>
reg_t insn_vand_vv(C& c) {
  return vec_run(c, vwork_vand_vv);
}
