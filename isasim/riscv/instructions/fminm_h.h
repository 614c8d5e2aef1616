// fminm.h: the smaller of rs1 and rs2 (-0 below +0); any NaN gives the canonical NaN
#pragma once

#include "riscv/instructions/fp_frame.h"

template <class C>
reg_t insn_fminm_h(C& c) {
  return fp_exec<float16_t, float16_t, float16_t>(c, FP_FLAGS, [](float16_t a, float16_t b) {
    return fp_min_max_nan(a, b, false, f16_lt_quiet, f16_eq);
  });
}
