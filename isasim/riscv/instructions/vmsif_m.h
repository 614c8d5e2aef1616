// vmsif_m: set up to and including the first set bit
#pragma once

#include "riscv/instructions/vector_mask.h"

[[gnu::noinline]] inline void vwork_vmsif_m(vframe_t& f) {
  mask_prefix<vprefix_t::including_first>(f);
}

template <class C>
reg_t insn_vmsif_m(C& c) {
  return vec_run(c, vwork_vmsif_m);
}
