// vsra.vi: vd[i] = vs2[i] shifted right, sign bits in, by the low log2(SEW) bits of uimm5
#pragma once

#include "riscv/instructions/vector_int.h"

[[gnu::noinline]] inline void vwork_vsra_vi(vframe_t& f) {
  single_width<true, vop_t::vi_unsigned>(
      f, [](auto a, auto o, auto) { return a >> vshift_amount(o); });
}

template <class C>
reg_t insn_vsra_vi(C& c) {
  return vec_run(c, vwork_vsra_vi);
}
