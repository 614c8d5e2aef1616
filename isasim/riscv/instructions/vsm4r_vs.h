// vsm4r.vs: four SM4 rounds on each group of vd with the round keys of group 0 of vs2
#pragma once

#include "riscv/instructions/vector_crypto.h"

[[gnu::noinline]] inline void vwork_vsm4r_vs(vframe_t& f) { sm4_rounds(f, true); }

template <class C>
reg_t insn_vsm4r_vs(C& c) {
  return vec_run(c, vwork_vsm4r_vs);
}
