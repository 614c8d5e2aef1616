// fcvt.w.d: x[rd] = rs1 converted to a signed 32-bit integer, saturating
#pragma once

#include "riscv/instructions/fp_frame.h"

template <class C>
reg_t insn_fcvt_w_d(C& c) {
  return fp_exec<fp_x32, float64_t>(
      c, FP_ARITH, [](unsigned rm, float64_t a) { return f64_to_i32(a, rm, true); });
}
