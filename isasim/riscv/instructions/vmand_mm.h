// vmand_mm: bit i of vd = vs2 AND vs1
#pragma once

#include "riscv/instructions/vector_mask.h"

[[gnu::noinline]] inline void vwork_vmand_mm(vframe_t& f) {
  mask_logical(f, [](bool a, bool b) { return a && b; });
}

template <class C>
reg_t insn_vmand_mm(C& c) {
  return vec_run(c, vwork_vmand_mm);
}
