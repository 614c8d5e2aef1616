// vfwcvtbf16.f.f.v: vd[i] = the bfloat16 vs2[i] widened exactly to binary32
#pragma once

#include "riscv/instructions/vector_fp_conv.h"

[[gnu::noinline]] inline void vwork_vfwcvtbf16_f_f_v(vframe_t& f) { vfp_bf16_convert<true>(f); }

template <class C>
reg_t insn_vfwcvtbf16_f_f_v(C& c) {
  return vec_run(c, vwork_vfwcvtbf16_f_f_v);
}
