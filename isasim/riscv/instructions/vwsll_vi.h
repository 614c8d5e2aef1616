// vwsll.vi: vd[i] (2*SEW) = vs2[i] zero-extended, shifted left by the five-bit immediate
#pragma once

#include "riscv/instructions/vector_bits.h"

[[gnu::noinline]] inline void vwork_vwsll_vi(vframe_t& f) { vbb_wsll<vop_t::vi_unsigned>(f); }

template <class C>
reg_t insn_vwsll_vi(C& c) {
  return vec_run(c, vwork_vwsll_vi);
}
