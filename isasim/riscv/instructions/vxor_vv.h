// vxor.vv: vd[i] = vs2[i] XOR vs1[i]
#pragma once

#include "riscv/instructions/vector_int.h"

[[gnu::noinline]] inline void vwork_vxor_vv(vframe_t& f) {
  // XOR gives the same bits whether the elements are signed or unsigned; the false flag picks
  // unsigned elements.
  single_width<false, vop_t::vv>(f, [](auto a, auto o, auto) { return a ^ o; });
}

template <class C>
reg_t insn_vxor_vv(C& c) {
  return vec_run(c, vwork_vxor_vv);
}
