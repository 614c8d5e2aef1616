// vzext.vf4: vd[i] = zero extension of the SEW/4-bit vs2[i]
#pragma once

#include "riscv/instructions/vector_int.h"

[[gnu::noinline]] inline void vwork_vzext_vf4(vframe_t& f) { zero_extend_elements<4>(f); }

template <class C>
reg_t insn_vzext_vf4(C& c) {
  return vec_run(c, vwork_vzext_vf4);
}
