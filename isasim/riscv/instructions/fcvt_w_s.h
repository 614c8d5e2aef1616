// fcvt.w.s: x[rd] = rs1 converted to a signed 32-bit integer, saturating
#pragma once

#include "riscv/instructions/fp_frame.h"

template <class C>
reg_t insn_fcvt_w_s(C& c) {
  return fp_exec<fp_x32, float32_t>(
      c, FP_ARITH, [](unsigned rm, float32_t a) { return f32_to_i32(a, rm, true); });
}
