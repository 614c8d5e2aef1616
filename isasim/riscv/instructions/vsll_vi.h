// vsll.vi: vd[i] = vs2[i] shifted left by the low log2(SEW) bits of uimm5
#pragma once

#include "riscv/instructions/vector_int.h"

[[gnu::noinline]] inline void vwork_vsll_vi(vframe_t& f) {
  single_width<false, vop_t::vi_unsigned>(
      f, [](auto a, auto o, auto) { return a << vshift_amount(o); });
}

template <class C>
reg_t insn_vsll_vi(C& c) {
  return vec_run(c, vwork_vsll_vi);
}
