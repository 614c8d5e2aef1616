// fmaxm.q: the larger of rs1 and rs2 (-0 below +0); any NaN gives the canonical NaN
#pragma once

#include "riscv/instructions/fp_frame.h"

template <class C>
reg_t insn_fmaxm_q(C& c) {
  return fp_exec<float128_t, float128_t, float128_t>(c, FP_FLAGS, [](float128_t a, float128_t b) {
    return fp_min_max_nan(a, b, true, f128_lt_quiet, f128_eq);
  });
}
