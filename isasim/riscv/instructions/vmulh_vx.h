// vmulh.vx: vd[i] = high SEW bits of signed vs2[i] * signed x[rs1]
#pragma once

#include "riscv/instructions/vector_int.h"

[[gnu::noinline]] inline void vwork_vmulh_vx(vframe_t& f) {
  single_width<true, vop_t::vx>(f,
                                [](auto a, auto o, auto) { return vmul_high<true, true>(a, o); });
}

template <class C>
reg_t insn_vmulh_vx(C& c) {
  return vec_run(c, vwork_vmulh_vx);
}
