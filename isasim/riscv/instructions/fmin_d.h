// fmin.d: the smaller of rs1 and rs2 (-0 below +0); one NaN gives the other operand
#pragma once

#include "riscv/instructions/fp_frame.h"

template <class C>
reg_t insn_fmin_d(C& c) {
  return fp_exec<float64_t, float64_t, float64_t>(
      c, FP_FLAGS | FP_XFORM | FP_X0_PAIR_RUNS,
      [](float64_t a, float64_t b) { return fp_min_max(a, b, false, f64_lt_quiet, f64_eq); });
}
