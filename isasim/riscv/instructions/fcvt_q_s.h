// fcvt.q.s: f[rd] = the binary32 rs1 widened to binary128 (exact)
#pragma once

#include "riscv/instructions/fp_frame.h"

template <class C>
reg_t insn_fcvt_q_s(C& c) {
  return fp_exec<float128_t, float32_t>(c, FP_RM | FP_FLAGS, f32_to_f128);
}
