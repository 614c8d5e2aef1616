// vmulhsu.vx: vd[i] = high SEW bits of signed vs2[i] * unsigned x[rs1]
#pragma once

#include "riscv/instructions/vector_int.h"

[[gnu::noinline]] inline void vwork_vmulhsu_vx(vframe_t& f) {
  single_width<true, vop_t::vx>(f,
                                [](auto a, auto o, auto) { return vmul_high<true, false>(a, o); });
}

template <class C>
reg_t insn_vmulhsu_vx(C& c) {
  return vec_run(c, vwork_vmulhsu_vx);
}
