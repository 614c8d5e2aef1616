// vmin.vv: vd[i] = the smaller of signed vs2[i] and vs1[i]
#pragma once

#include "riscv/instructions/vector_int.h"

[[gnu::noinline]] inline void vwork_vmin_vv(vframe_t& f) {
  single_width<true, vop_t::vv>(f, [](auto a, auto o, auto) { return a < o ? a : o; });
}

template <class C>
reg_t insn_vmin_vv(C& c) {
  return vec_run(c, vwork_vmin_vv);
}
