// vssrl.vi: vd[i] = vs2[i] >> (low log2(SEW) bits of uimm5), zeros in, rounded by vxrm
#pragma once

#include "riscv/instructions/vector_fixed.h"

[[gnu::noinline]] inline void vwork_vssrl_vi(vframe_t& f) {
  fixed_same_width<false, vop_t::vi_unsigned, vfix_round>(
      f, [](auto a, auto o, vxrm_t m) { return vfix_roundoff(vfix_wide(a), vshift_amount(o), m); });
}

template <class C>
reg_t insn_vssrl_vi(C& c) {
  return vec_run(c, vwork_vssrl_vi);
}
