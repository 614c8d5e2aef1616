// vfirst_m: x[rd] = the index of the first active set bit of vs2, or -1
#pragma once

#include "riscv/instructions/vector_mask.h"

[[gnu::noinline]] inline reg_t vwork_vfirst_m(vframe_t& f) { return mask_scan<true>(f); }

template <class C>
reg_t insn_vfirst_m(C& c) {
  return mask_to_x(c, vwork_vfirst_m);
}
