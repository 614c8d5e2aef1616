// vmsle.vv: mask bit i of vd = signed vs2[i] <= vs1[i]
#pragma once

#include "riscv/instructions/vector_int.h"

[[gnu::noinline]] inline void vwork_vmsle_vv(vframe_t& f) {
  compare_into_mask<true, vop_t::vv>(f, [](auto a, auto o) { return a <= o; });
}

template <class C>
reg_t insn_vmsle_vv(C& c) {
  return vec_run(c, vwork_vmsle_vv);
}
