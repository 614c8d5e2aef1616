// fcvt.wu.s: x[rd] = rs1 converted to an unsigned 32-bit integer, saturating
#pragma once

#include "riscv/instructions/fp_frame.h"

template <class C>
reg_t insn_fcvt_wu_s(C& c) {
  return fp_exec<fp_x32, float32_t>(
      c, FP_ARITH, [](unsigned rm, float32_t a) { return f32_to_ui32(a, rm, true); });
}
