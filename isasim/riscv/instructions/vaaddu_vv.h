// vaaddu.vv: vd[i] = (vs2[i] + vs1[i]) / 2, unsigned, rounded by vxrm
#pragma once

#include "riscv/instructions/vector_fixed.h"

[[gnu::noinline]] inline void vwork_vaaddu_vv(vframe_t& f) {
  fixed_same_width<false, vop_t::vv, vfix_round>(
      f, [](auto a, auto b, vxrm_t m) { return vfix_roundoff(vfix_wide(a) + vfix_wide(b), 1, m); });
}

template <class C>
reg_t insn_vaaddu_vv(C& c) {
  return vec_run(c, vwork_vaaddu_vv);
}
