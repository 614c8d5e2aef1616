// vmulhu.vx: vd[i] = high SEW bits of unsigned vs2[i] * unsigned x[rs1]
#pragma once

#include "riscv/instructions/vector_int.h"

[[gnu::noinline]] inline void vwork_vmulhu_vx(vframe_t& f) {
  single_width<false, vop_t::vx>(
      f, [](auto a, auto o, auto) { return vmul_high<false, false>(a, o); });
}

template <class C>
reg_t insn_vmulhu_vx(C& c) {
  return vec_run(c, vwork_vmulhu_vx);
}
