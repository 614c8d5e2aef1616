// viota_m: vd[i] = the number of active set bits of vs2 below i
#pragma once

#include "riscv/instructions/vector_mask.h"

[[gnu::noinline]] inline void vwork_viota_m(vframe_t& f) { mask_iota(f); }

template <class C>
reg_t insn_viota_m(C& c) {
  return vec_run(c, vwork_viota_m);
}
