// vadd.vv: vd[i] = vs2[i] + vs1[i], wrapping
#pragma once

#include "riscv/instructions/vector_int.h"

// Same shape as the immediate form, with vs1[i] as the second operand; the unsigned instantiation
// suffices because a wrapping sum ignores sign.
[[gnu::noinline]] inline void vwork_vadd_vv(vframe_t& f) {
  single_width<false, vop_t::vv>(f, [](auto a, auto o, auto) { return a + o; });
}

template <class C>
reg_t insn_vadd_vv(C& c) {
  return vec_run(c, vwork_vadd_vv);
}
