// vrev8.v: vd[i] = vs2[i] with its bytes in reverse order
#pragma once

#include "riscv/instructions/vector_bits.h"

[[gnu::noinline]] inline void vwork_vrev8_v(vframe_t& f) {
  vbb_unary(f, [](auto e) { return vbits_rev8(e); });
}

template <class C>
reg_t insn_vrev8_v(C& c) {
  return vec_run(c, vwork_vrev8_v);
}
