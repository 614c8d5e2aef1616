// vslidedown_vi: vd[i] = vs2[i + uimm5], 0 beyond VLMAX
#pragma once

#include "riscv/instructions/vector_perm.h"

[[gnu::noinline]] inline void vwork_vslidedown_vi(vframe_t& f) { slide_down<false>(f); }

template <class C>
reg_t insn_vslidedown_vi(C& c) {
  return vec_run(c, vwork_vslidedown_vi);
}
