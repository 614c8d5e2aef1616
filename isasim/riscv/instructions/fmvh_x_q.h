// fmvh.x.q: x[rd] = the high word of the f[rs1] image (RV64 only)
#pragma once

#include "riscv/instructions/fp_frame.h"

template <class C>
reg_t insn_fmvh_x_q(C& c) {
  return fp_exec<fp_x64, float128_t>(c, FP_RV64_ONLY, [](float128_t a) { return a.v[1]; });
}
