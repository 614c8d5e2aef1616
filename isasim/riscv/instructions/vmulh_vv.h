// vmulh.vv: vd[i] = high SEW bits of signed vs2[i] * signed vs1[i]
#pragma once

#include "riscv/instructions/vector_int.h"

[[gnu::noinline]] inline void vwork_vmulh_vv(vframe_t& f) {
  single_width<true, vop_t::vv>(f,
                                [](auto a, auto o, auto) { return vmul_high<true, true>(a, o); });
}

template <class C>
reg_t insn_vmulh_vv(C& c) {
  return vec_run(c, vwork_vmulh_vv);
}
