// vfsqrt.v: vd[i] = the square root of vs2[i], rounded by frm
#pragma once

#include "riscv/instructions/vector_fp_frame.h"

[[gnu::noinline]] inline void vwork_vfsqrt_v(vframe_t& f) {
  vfp_unary(f, [](auto L, auto a) { return L.sqrt(a); });
}

template <class C>
reg_t insn_vfsqrt_v(C& c) {
  return vec_run(c, vwork_vfsqrt_v);
}
