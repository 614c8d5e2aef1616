// vandn.vx: vd[i] = vs2[i] AND NOT the low SEW bits of x[rs1]
#pragma once

#include "riscv/instructions/vector_bits.h"

[[gnu::noinline]] inline void vwork_vandn_vx(vframe_t& f) {
  vbb_binary<vop_t::vx>(f, [](auto e, auto s) { return e & ~s; });
}

template <class C>
reg_t insn_vandn_vx(C& c) {
  return vec_run(c, vwork_vandn_vx);
}
