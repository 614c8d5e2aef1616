// vclmulh.vx: vd[i] = the high 64 bits of the carry-less product of vs2[i] and x[rs1]
#pragma once

#include "riscv/instructions/vector_bits.h"

[[gnu::noinline]] inline void vwork_vclmulh_vx(vframe_t& f) { vbc_clmul<true, vop_t::vx>(f); }

template <class C>
reg_t insn_vclmulh_vx(C& c) {
  return vec_run(c, vwork_vclmulh_vx);
}
