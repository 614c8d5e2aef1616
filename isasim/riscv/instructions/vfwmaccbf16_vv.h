// vfwmaccbf16.vv: vd[i] = vs1[i] * vs2[i] + vd[i] in binary32, the bfloat16 factors widened, one
// rounding
#pragma once

#include "riscv/instructions/vector_fp_conv.h"

[[gnu::noinline]] inline void vwork_vfwmaccbf16_vv(vframe_t& f) { vfp_bf16_macc<true>(f); }

template <class C>
reg_t insn_vfwmaccbf16_vv(C& c) {
  return vec_run(c, vwork_vfwmaccbf16_vv);
}
