// vzext.vf8: vd[i] = zero extension of the SEW/8-bit vs2[i]
#pragma once

#include "riscv/instructions/vector_int.h"

[[gnu::noinline]] inline void vwork_vzext_vf8(vframe_t& f) { zero_extend_elements<8>(f); }

template <class C>
reg_t insn_vzext_vf8(C& c) {
  return vec_run(c, vwork_vzext_vf8);
}
