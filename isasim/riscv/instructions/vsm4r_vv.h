// vsm4r.vv: four SM4 rounds on each group of vd with the round keys of the same group of vs2
#pragma once

#include "riscv/instructions/vector_crypto.h"

[[gnu::noinline]] inline void vwork_vsm4r_vv(vframe_t& f) { sm4_rounds(f, false); }

template <class C>
reg_t insn_vsm4r_vv(C& c) {
  return vec_run(c, vwork_vsm4r_vv);
}
