// vadd.vi: vd[i] = vs2[i] + simm5, wrapping
#pragma once

#include "riscv/instructions/vector_int.h"

// insn_vadd_vi hands vwork_vadd_vi to vec_run; single_width's unsigned form applies the lambda per
// element, ignoring its third argument.
[[gnu::noinline]] inline void vwork_vadd_vi(vframe_t& f) {
  single_width<false, vop_t::vi>(f, [](auto a, auto o, auto) { return a + o; });
}

template <class C>
reg_t insn_vadd_vi(C& c) {
  return vec_run(c, vwork_vadd_vi);
}
