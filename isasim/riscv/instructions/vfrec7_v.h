// vfrec7.v: vd[i] = the 7-bit reciprocal estimate of vs2[i]
#pragma once

#include "riscv/instructions/vector_fp_frame.h"

[[gnu::noinline]] inline void vwork_vfrec7_v(vframe_t& f) {
  vfp_unary(f, [](auto L, auto a) { return L.recip7(a); });
}

template <class C>
reg_t insn_vfrec7_v(C& c) {
  return vec_run(c, vwork_vfrec7_v);
}
