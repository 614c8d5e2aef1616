// vrem.vv: vd[i] = signed remainder of vs2[i] / vs1[i]; by zero vs2[i]; overflow 0
#pragma once

#include "riscv/instructions/vector_int.h"

[[gnu::noinline]] inline void vwork_vrem_vv(vframe_t& f) {
  single_width<true, vop_t::vv>(f, [](auto a, auto o, auto) { return vrem_elt(a, o); });
}

template <class C>
reg_t insn_vrem_vv(C& c) {
  return vec_run(c, vwork_vrem_vv);
}
