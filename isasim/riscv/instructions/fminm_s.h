// fminm.s: the smaller of rs1 and rs2 (-0 below +0); any NaN gives the canonical NaN
#pragma once

#include "riscv/instructions/fp_frame.h"

template <class C>
reg_t insn_fminm_s(C& c) {
  return fp_exec<float32_t, float32_t, float32_t>(c, FP_FLAGS, [](float32_t a, float32_t b) {
    return fp_min_max_nan(a, b, false, f32_lt_quiet, f32_eq);
  });
}
