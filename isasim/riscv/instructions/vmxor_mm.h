// vmxor_mm: bit i of vd = vs2 XOR vs1
#pragma once

#include "riscv/instructions/vector_mask.h"

[[gnu::noinline]] inline void vwork_vmxor_mm(vframe_t& f) {
  mask_logical(f, [](bool a, bool b) { return a != b; });
}

template <class C>
reg_t insn_vmxor_mm(C& c) {
  return vec_run(c, vwork_vmxor_mm);
}
