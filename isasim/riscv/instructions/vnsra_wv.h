// vnsra_wv: vd[i] = low SEW bits of vs2[i] >> vs1[i], sign in
#pragma once

#include "riscv/instructions/vector_narrow.h"

[[gnu::noinline]] inline void vwork_vnsra_wv(vframe_t& f) { narrow_shift<true, vop_t::vv>(f); }

template <class C>
reg_t insn_vnsra_wv(C& c) {
  return vec_run(c, vwork_vnsra_wv);
}
