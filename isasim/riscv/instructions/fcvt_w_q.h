// fcvt.w.q: x[rd] = rs1 converted to a signed 32-bit integer, saturating
#pragma once

#include "riscv/instructions/fp_frame.h"

template <class C>
reg_t insn_fcvt_w_q(C& c) {
  return fp_exec<fp_x32, float128_t>(
      c, FP_RM | FP_FLAGS, [](unsigned rm, float128_t a) { return f128_to_i32(a, rm, true); });
}
