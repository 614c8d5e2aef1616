// vfwmaccbf16.vf: vd[i] = f[rs1] * vs2[i] + vd[i] in binary32, the bfloat16 factors widened, one
// rounding
#pragma once

#include "riscv/instructions/vector_fp_conv.h"

[[gnu::noinline]] inline void vwork_vfwmaccbf16_vf(vframe_t& f) { vfp_bf16_macc<false>(f); }

template <class C>
reg_t insn_vfwmaccbf16_vf(C& c) {
  return vec_run(c, vwork_vfwmaccbf16_vf);
}
