// vsll.vv: vd[i] = vs2[i] shifted left by the low log2(SEW) bits of vs1[i]
#pragma once

#include "riscv/instructions/vector_int.h"

[[gnu::noinline]] inline void vwork_vsll_vv(vframe_t& f) {
  single_width<false, vop_t::vv>(f, [](auto a, auto o, auto) { return a << vshift_amount(o); });
}

template <class C>
reg_t insn_vsll_vv(C& c) {
  return vec_run(c, vwork_vsll_vv);
}
