// fdiv.d: rd = rs1 / rs2 in binary64, rounded
#pragma once

#include "riscv/instructions/fp_frame.h"

template <class C>
reg_t insn_fdiv_d(C& c) {
  return fp_exec<float64_t, float64_t, float64_t>(c, FP_ARITH, f64_div);
}
