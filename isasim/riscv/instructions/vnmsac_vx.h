// vnmsac.vx: vd[i] = vd[i] - x[rs1] * vs2[i], wrapping
#pragma once

#include "riscv/instructions/vector_int.h"

[[gnu::noinline]] inline void vwork_vnmsac_vx(vframe_t& f) {
  // a is vs2[i], o is x[rs1] and d is the old vd[i]; the unsigned form wraps, e.g. SEW 8: 1 - 2*1
  // = 255.
  single_width<false, vop_t::vx>(f, [](auto a, auto o, auto d) { return d - vmul_low(o, a); });
}

template <class C>
reg_t insn_vnmsac_vx(C& c) {
  return vec_run(c, vwork_vnmsac_vx);
}
