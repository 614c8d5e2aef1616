// vclmulh.vv: vd[i] = the high 64 bits of the carry-less product of vs2[i] and vs1[i]
#pragma once

#include "riscv/instructions/vector_bits.h"

[[gnu::noinline]] inline void vwork_vclmulh_vv(vframe_t& f) { vbc_clmul<true, vop_t::vv>(f); }

template <class C>
reg_t insn_vclmulh_vv(C& c) {
  return vec_run(c, vwork_vclmulh_vv);
}
