// vmul.vv: vd[i] = low SEW bits of vs2[i] * vs1[i]
#pragma once

#include "riscv/instructions/vector_int.h"

[[gnu::noinline]] inline void vwork_vmul_vv(vframe_t& f) {
  single_width<false, vop_t::vv>(f, [](auto a, auto o, auto) { return vmul_low(a, o); });
}

template <class C>
reg_t insn_vmul_vv(C& c) {
  return vec_run(c, vwork_vmul_vv);
}
