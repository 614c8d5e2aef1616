// vmsleu.vx: mask bit i of vd = unsigned vs2[i] <= x[rs1]
#pragma once

#include "riscv/instructions/vector_int.h"

[[gnu::noinline]] inline void vwork_vmsleu_vx(vframe_t& f) {
  compare_into_mask<false, vop_t::vx>(f, [](auto a, auto o) { return a <= o; });
}

template <class C>
reg_t insn_vmsleu_vx(C& c) {
  return vec_run(c, vwork_vmsleu_vx);
}
