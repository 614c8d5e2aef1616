// vcpop_m: x[rd] = the number of active set bits of vs2
#pragma once

#include "riscv/instructions/vector_mask.h"

[[gnu::noinline]] inline reg_t vwork_vcpop_m(vframe_t& f) { return mask_scan<false>(f); }

template <class C>
reg_t insn_vcpop_m(C& c) {
  return mask_to_x(c, vwork_vcpop_m);
}
