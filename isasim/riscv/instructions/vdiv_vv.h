// vdiv.vv: vd[i] = signed vs2[i] / vs1[i], truncated; by zero all ones; overflow gives vs2[i]
#pragma once

#include "riscv/instructions/vector_int.h"

[[gnu::noinline]] inline void vwork_vdiv_vv(vframe_t& f) {
  single_width<true, vop_t::vv>(f, [](auto a, auto o, auto) { return vdiv_elt(a, o); });
}

template <class C>
reg_t insn_vdiv_vv(C& c) {
  return vec_run(c, vwork_vdiv_vv);
}
