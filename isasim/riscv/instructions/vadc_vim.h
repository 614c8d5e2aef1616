// vadc.vim: vd[i] = vs2[i] + simm5 + v0 bit i, wrapping
#pragma once

#include "riscv/instructions/vector_int.h"

[[gnu::noinline]] inline void vwork_vadc_vim(vframe_t& f) {
  carry_into_elements<vop_t::vi>(f, [](auto a, auto o, bool c) { return a + o + c; });
}

template <class C>
reg_t insn_vadc_vim(C& c) {
  return vec_run(c, vwork_vadc_vim);
}
