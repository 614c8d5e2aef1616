// vmulhsu.vv: vd[i] = high SEW bits of signed vs2[i] * unsigned vs1[i]
#pragma once

#include "riscv/instructions/vector_int.h"

[[gnu::noinline]] inline void vwork_vmulhsu_vv(vframe_t& f) {
  single_width<true, vop_t::vv>(f,
                                [](auto a, auto o, auto) { return vmul_high<true, false>(a, o); });
}

template <class C>
reg_t insn_vmulhsu_vv(C& c) {
  return vec_run(c, vwork_vmulhsu_vv);
}
