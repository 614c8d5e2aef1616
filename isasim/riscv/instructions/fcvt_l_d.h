// fcvt.l.d: x[rd] = rs1 converted to a signed 64-bit integer, saturating (RV64 only)
#pragma once

#include "riscv/instructions/fp_frame.h"

template <class C>
reg_t insn_fcvt_l_d(C& c) {
  return fp_exec<fp_x64, float64_t>(
      c, FP_ARITH | FP_RV64_ONLY, [](unsigned rm, float64_t a) { return f64_to_i64(a, rm, true); });
}
