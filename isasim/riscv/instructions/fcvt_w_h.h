// fcvt.w.h: x[rd] = rs1 converted to a signed 32-bit integer, saturating
#pragma once

#include "riscv/instructions/fp_frame.h"

template <class C>
reg_t insn_fcvt_w_h(C& c) {
  return fp_exec<fp_x32, float16_t>(
      c, FP_ARITH, [](unsigned rm, float16_t a) { return f16_to_i32(a, rm, true); });
}
