// vmsbf_m: set before the first set bit
#pragma once

#include "riscv/instructions/vector_mask.h"

[[gnu::noinline]] inline void vwork_vmsbf_m(vframe_t& f) {
  mask_prefix<vprefix_t::before_first>(f);
}

template <class C>
reg_t insn_vmsbf_m(C& c) {
  return vec_run(c, vwork_vmsbf_m);
}
