// vctz.v: vd[i] = the zero bits below the lowest set bit of vs2[i] (SEW for 0)
#pragma once

#include "riscv/instructions/vector_bits.h"

[[gnu::noinline]] inline void vwork_vctz_v(vframe_t& f) {
  vbb_unary(f, [](auto e) { return vbits_ctz(e); });
}

template <class C>
reg_t insn_vctz_v(C& c) {
  return vec_run(c, vwork_vctz_v);
}
