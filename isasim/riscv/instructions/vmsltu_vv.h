// vmsltu.vv: mask bit i of vd = unsigned vs2[i] < vs1[i]
#pragma once

#include "riscv/instructions/vector_int.h"

[[gnu::noinline]] inline void vwork_vmsltu_vv(vframe_t& f) {
  compare_into_mask<false, vop_t::vv>(f, [](auto a, auto o) { return a < o; });
}

template <class C>
reg_t insn_vmsltu_vv(C& c) {
  return vec_run(c, vwork_vmsltu_vv);
}
