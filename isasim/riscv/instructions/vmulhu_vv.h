// vmulhu.vv: vd[i] = high SEW bits of unsigned vs2[i] * unsigned vs1[i]
#pragma once

#include "riscv/instructions/vector_int.h"

[[gnu::noinline]] inline void vwork_vmulhu_vv(vframe_t& f) {
  single_width<false, vop_t::vv>(
      f, [](auto a, auto o, auto) { return vmul_high<false, false>(a, o); });
}

template <class C>
reg_t insn_vmulhu_vv(C& c) {
  return vec_run(c, vwork_vmulhu_vv);
}
