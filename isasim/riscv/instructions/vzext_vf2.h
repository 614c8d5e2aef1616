// vzext.vf2: vd[i] = zero extension of the SEW/2-bit vs2[i]
#pragma once

#include "riscv/instructions/vector_int.h"

[[gnu::noinline]] inline void vwork_vzext_vf2(vframe_t& f) { zero_extend_elements<2>(f); }

template <class C>
reg_t insn_vzext_vf2(C& c) {
  return vec_run(c, vwork_vzext_vf2);
}
