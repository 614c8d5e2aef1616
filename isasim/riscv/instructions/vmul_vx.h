// vmul.vx: vd[i] = low SEW bits of vs2[i] * x[rs1]
#pragma once

#include "riscv/instructions/vector_int.h"

[[gnu::noinline]] inline void vwork_vmul_vx(vframe_t& f) {
  single_width<false, vop_t::vx>(f, [](auto a, auto o, auto) { return vmul_low(a, o); });
}

template <class C>
reg_t insn_vmul_vx(C& c) {
  return vec_run(c, vwork_vmul_vx);
}
