// vwmacc.vv: vd[i] += sext(vs1[i]) * sext(vs2[i]), 2*SEW bits, wrapping
#pragma once

#include "riscv/instructions/vector_widen.h"

[[gnu::noinline]] inline void vwork_vwmacc_vv(vframe_t& f) {
  widen<vwide_t::vv, true, true, true>(
      f, [](uint64_t a, uint64_t o, uint64_t d) { return d + o * a; });
}

template <class C>
reg_t insn_vwmacc_vv(C& c) {
  return vec_run(c, vwork_vwmacc_vv);
}
