// vbrev.v: vd[i] = vs2[i] with its SEW bits in reverse order
#pragma once

#include "riscv/instructions/vector_bits.h"

[[gnu::noinline]] inline void vwork_vbrev_v(vframe_t& f) {
  vbb_unary(f, [](auto e) { return vbits_brev(e); });
}

template <class C>
reg_t insn_vbrev_v(C& c) {
  return vec_run(c, vwork_vbrev_v);
}
