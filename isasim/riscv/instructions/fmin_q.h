// fmin.q: the smaller of rs1 and rs2 (-0 below +0); one NaN gives the other operand
#pragma once

#include "riscv/instructions/fp_frame.h"

template <class C>
reg_t insn_fmin_q(C& c) {
  return fp_exec<float128_t, float128_t, float128_t>(c, FP_FLAGS, [](float128_t a, float128_t b) {
    return fp_min_max(a, b, false, f128_lt_quiet, f128_eq);
  });
}
