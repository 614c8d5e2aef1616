// fmax.s: the larger of rs1 and rs2 (-0 below +0); one NaN gives the other operand
#pragma once

#include "riscv/instructions/fp_frame.h"

template <class C>
reg_t insn_fmax_s(C& c) {
  return fp_exec<float32_t, float32_t, float32_t>(
      c, FP_FLAGS | FP_XFORM,
      [](float32_t a, float32_t b) { return fp_min_max(a, b, true, f32_lt_quiet, f32_eq); });
}
