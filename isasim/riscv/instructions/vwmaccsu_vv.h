// vwmaccsu.vv: vd[i] += sext(vs1[i]) * zext(vs2[i]), 2*SEW bits, wrapping
#pragma once

#include "riscv/instructions/vector_widen.h"

[[gnu::noinline]] inline void vwork_vwmaccsu_vv(vframe_t& f) {
  // Flags: vs2 zero-extended, vs1 sign-extended, vd read as d; unsigned 64-bit arithmetic still
  // yields the right low 2*SEW bits.
  widen<vwide_t::vv, false, true, true>(
      f, [](uint64_t a, uint64_t o, uint64_t d) { return d + o * a; });
}

template <class C>
reg_t insn_vwmaccsu_vv(C& c) {
  return vec_run(c, vwork_vwmaccsu_vv);
}
