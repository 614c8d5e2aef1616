// vmsof_m: set only the first set bit
#pragma once

#include "riscv/instructions/vector_mask.h"

[[gnu::noinline]] inline void vwork_vmsof_m(vframe_t& f) { mask_prefix<vprefix_t::only_first>(f); }

template <class C>
reg_t insn_vmsof_m(C& c) {
  return vec_run(c, vwork_vmsof_m);
}
