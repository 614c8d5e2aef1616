// vbrev8.v: vd[i] = vs2[i] with the bits of each byte reversed, bytes in place
#pragma once

#include "riscv/instructions/vector_bits.h"

[[gnu::noinline]] inline void vwork_vbrev8_v(vframe_t& f) {
  vbb_unary(f, [](auto e) { return decltype(e)(brev8(e)); });
}

template <class C>
reg_t insn_vbrev8_v(C& c) {
  return vec_run(c, vwork_vbrev8_v);
}
