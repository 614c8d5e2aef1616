// vfncvtbf16.f.f.w: vd[i] = the binary32 vs2[i] rounded by frm to bfloat16
#pragma once

#include "riscv/instructions/vector_fp_conv.h"

[[gnu::noinline]] inline void vwork_vfncvtbf16_f_f_w(vframe_t& f) { vfp_bf16_convert<false>(f); }

template <class C>
reg_t insn_vfncvtbf16_f_f_w(C& c) {
  return vec_run(c, vwork_vfncvtbf16_f_f_w);
}
