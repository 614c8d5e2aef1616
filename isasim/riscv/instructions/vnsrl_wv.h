// vnsrl_wv: vd[i] = low SEW bits of vs2[i] >> vs1[i], zeros in
#pragma once

#include "riscv/instructions/vector_narrow.h"

[[gnu::noinline]] inline void vwork_vnsrl_wv(vframe_t& f) { narrow_shift<false, vop_t::vv>(f); }

template <class C>
reg_t insn_vnsrl_wv(C& c) {
  return vec_run(c, vwork_vnsrl_wv);
}
