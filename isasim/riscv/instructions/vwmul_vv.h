// vwmul.vv: vd[i] = sext(vs2[i]) * sext(vs1[i]), 2*SEW bits
#pragma once

#include "riscv/instructions/vector_widen.h"

[[gnu::noinline]] inline void vwork_vwmul_vv(vframe_t& f) {
  // Both operands are sign-extended and vd is not read; with SEW 8, 0xff * 0x02 is -1 * 2, giving
  // 0xfffe.
  widen<vwide_t::vv, true, true, false>(f, [](uint64_t a, uint64_t o, uint64_t) { return a * o; });
}

template <class C>
reg_t insn_vwmul_vv(C& c) {
  return vec_run(c, vwork_vwmul_vv);
}
