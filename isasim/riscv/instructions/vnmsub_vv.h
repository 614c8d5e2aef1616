// vnmsub.vv: vd[i] = vs2[i] - vd[i] * vs1[i], wrapping
#pragma once

#include "riscv/instructions/vector_int.h"

[[gnu::noinline]] inline void vwork_vnmsub_vv(vframe_t& f) {
  // Here d (old vd[i]) is a factor and a (vs2[i]) the minuend, the reverse of vnmsac; SEW 8: 3 -
  // 2*2 = 255.
  single_width<false, vop_t::vv>(f, [](auto a, auto o, auto d) { return a - vmul_low(d, o); });
}

template <class C>
reg_t insn_vnmsub_vv(C& c) {
  return vec_run(c, vwork_vnmsub_vv);
}
