// vnsra_wx: vd[i] = low SEW bits of vs2[i] >> x[rs1], sign in
#pragma once

#include "riscv/instructions/vector_narrow.h"

[[gnu::noinline]] inline void vwork_vnsra_wx(vframe_t& f) { narrow_shift<true, vop_t::vx>(f); }

template <class C>
reg_t insn_vnsra_wx(C& c) {
  return vec_run(c, vwork_vnsra_wx);
}
