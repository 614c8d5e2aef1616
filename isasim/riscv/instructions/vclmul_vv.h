// vclmul.vv: vd[i] = the low 64 bits of the carry-less product of vs2[i] and vs1[i]
#pragma once

#include "riscv/instructions/vector_bits.h"

[[gnu::noinline]] inline void vwork_vclmul_vv(vframe_t& f) { vbc_clmul<false, vop_t::vv>(f); }

template <class C>
reg_t insn_vclmul_vv(C& c) {
  return vec_run(c, vwork_vclmul_vv);
}
