// vclz.v: vd[i] = the zero bits above the highest set bit of vs2[i] (SEW for 0)
#pragma once

#include "riscv/instructions/vector_bits.h"

[[gnu::noinline]] inline void vwork_vclz_v(vframe_t& f) {
  vbb_unary(f, [](auto e) { return vbits_clz(e); });
}

template <class C>
reg_t insn_vclz_v(C& c) {
  return vec_run(c, vwork_vclz_v);
}
