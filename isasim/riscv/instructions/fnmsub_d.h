// fnmsub.d: rd = -(rs1 * rs2) + rs3 in binary64, one rounding
#pragma once

#include "riscv/instructions/fp_frame.h"

template <class C>
reg_t insn_fnmsub_d(C& c) {
  return fp_exec<float64_t, float64_t, float64_t, float64_t>(c, FP_ARITH,
                                                             fp_fma(f64_mulAdd, true, false));
}
