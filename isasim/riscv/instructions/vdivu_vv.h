// vdivu.vv: vd[i] = unsigned vs2[i] / vs1[i]; by zero all ones
#pragma once

#include "riscv/instructions/vector_int.h"

[[gnu::noinline]] inline void vwork_vdivu_vv(vframe_t& f) {
  single_width<false, vop_t::vv>(f, [](auto a, auto o, auto) { return vdiv_elt(a, o); });
}

template <class C>
reg_t insn_vdivu_vv(C& c) {
  return vec_run(c, vwork_vdivu_vv);
}
