// fcvt.q.d: f[rd] = the binary64 rs1 widened to binary128 (exact)
#pragma once

#include "riscv/instructions/fp_frame.h"

template <class C>
reg_t insn_fcvt_q_d(C& c) {
  return fp_exec<float128_t, float64_t>(c, FP_RM | FP_FLAGS, f64_to_f128);
}
