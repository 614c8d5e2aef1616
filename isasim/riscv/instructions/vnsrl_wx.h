// vnsrl_wx: vd[i] = low SEW bits of vs2[i] >> x[rs1], zeros in
#pragma once

#include "riscv/instructions/vector_narrow.h"

[[gnu::noinline]] inline void vwork_vnsrl_wx(vframe_t& f) { narrow_shift<false, vop_t::vx>(f); }

template <class C>
reg_t insn_vnsrl_wx(C& c) {
  return vec_run(c, vwork_vnsrl_wx);
}
