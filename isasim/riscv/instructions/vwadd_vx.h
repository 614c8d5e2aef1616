// vwadd.vx: vd[i] = sext(vs2[i]) + sext(x[rs1]), 2*SEW bits
#pragma once

#include "riscv/instructions/vector_widen.h"

[[gnu::noinline]] inline void vwork_vwadd_vx(vframe_t& f) {
  // Flags: vs2 and x[rs1] both sign-extended, vd not read; with SEW 8, 0x80 + 0x80 = -256, 0xff00
  // in 16 bits.
  widen<vwide_t::vx, true, true, false>(f, [](uint64_t a, uint64_t o, uint64_t) { return a + o; });
}

template <class C>
reg_t insn_vwadd_vx(C& c) {
  return vec_run(c, vwork_vwadd_vx);
}
