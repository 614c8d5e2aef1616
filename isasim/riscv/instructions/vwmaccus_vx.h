// vwmaccus.vx: vd[i] += zext(x[rs1]) * sext(vs2[i]), 2*SEW bits, wrapping
#pragma once

#include "riscv/instructions/vector_widen.h"

[[gnu::noinline]] inline void vwork_vwmaccus_vx(vframe_t& f) {
  // The signedness is swapped from vwmaccsu: vs2 is sign-extended, x[rs1] is zero-extended, and vd
  // is read in as d.
  widen<vwide_t::vx, true, false, true>(
      f, [](uint64_t a, uint64_t o, uint64_t d) { return d + o * a; });
}

template <class C>
reg_t insn_vwmaccus_vx(C& c) {
  return vec_run(c, vwork_vwmaccus_vx);
}
