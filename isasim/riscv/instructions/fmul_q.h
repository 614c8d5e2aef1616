// fmul.q: rd = rs1 * rs2 in binary128, rounded
#pragma once

#include "riscv/instructions/fp_frame.h"

template <class C>
reg_t insn_fmul_q(C& c) {
  return fp_exec<float128_t, float128_t, float128_t>(c, FP_RM | FP_FLAGS, f128_mul);
}
