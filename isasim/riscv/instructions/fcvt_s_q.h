// fcvt.s.q: f[rd] = the binary128 rs1 rounded to binary32
#pragma once

#include "riscv/instructions/fp_frame.h"

template <class C>
reg_t insn_fcvt_s_q(C& c) {
  return fp_exec<float32_t, float128_t>(c, FP_RM | FP_FLAGS, f128_to_f32);
}
