// fmsub.q: rd = rs1 * rs2 - rs3 in binary128, one rounding
#pragma once

#include "riscv/instructions/fp_frame.h"

template <class C>
reg_t insn_fmsub_q(C& c) {
  return fp_exec<float128_t, float128_t, float128_t, float128_t>(c, FP_RM | FP_FLAGS,
                                                                 fp_fma(f128_mulAdd, false, true));
}
