// fmvp.q.x: f[rd] = the image with low word x[rs1] and high word x[rs2] (RV64 only)
#pragma once

#include "riscv/instructions/fp_frame.h"

template <class C>
reg_t insn_fmvp_q_x(C& c) {
  return fp_exec<float128_t, fp_x64, fp_x64>(c, FP_RV64_ONLY, [](reg_t lo, reg_t hi) {
    return float128_t{{lo, hi}};
  });
}
