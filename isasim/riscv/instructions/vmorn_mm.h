// vmorn_mm: bit i of vd = vs2 OR NOT vs1
#pragma once

#include "riscv/instructions/vector_mask.h"

[[gnu::noinline]] inline void vwork_vmorn_mm(vframe_t& f) {
  mask_logical(f, [](bool a, bool b) { return a || !b; });
}

template <class C>
reg_t insn_vmorn_mm(C& c) {
  return vec_run(c, vwork_vmorn_mm);
}
