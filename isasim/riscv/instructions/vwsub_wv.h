// vwsub.wv: vd[i] = vs2[i] - sext(vs1[i]), vs2 and vd 2*SEW bits
#pragma once

#include "riscv/instructions/vector_widen.h"

[[gnu::noinline]] inline void vwork_vwsub_wv(vframe_t& f) {
  widen<vwide_t::wv, true, true, false>(f, [](uint64_t a, uint64_t o, uint64_t) { return a - o; });
}

template <class C>
reg_t insn_vwsub_wv(C& c) {
  return vec_run(c, vwork_vwsub_wv);
}
