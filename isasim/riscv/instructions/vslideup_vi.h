// vslideup_vi: vd[i] = vs2[i - uimm5] from element uimm5 up
#pragma once

#include "riscv/instructions/vector_perm.h"

[[gnu::noinline]] inline void vwork_vslideup_vi(vframe_t& f) { slide_up<false>(f); }

template <class C>
reg_t insn_vslideup_vi(C& c) {
  return vec_run(c, vwork_vslideup_vi);
}
