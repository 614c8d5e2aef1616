// vnmsub.vx: vd[i] = vs2[i] - vd[i] * x[rs1], wrapping
#pragma once

#include "riscv/instructions/vector_int.h"

[[gnu::noinline]] inline void vwork_vnmsub_vx(vframe_t& f) {
  // As vnmsub.vv with o from x[rs1]; only low bits count, e.g. SEW 8: 0 - 16*16 = 0.
  single_width<false, vop_t::vx>(f, [](auto a, auto o, auto d) { return a - vmul_low(d, o); });
}

template <class C>
reg_t insn_vnmsub_vx(C& c) {
  return vec_run(c, vwork_vnmsub_vx);
}
