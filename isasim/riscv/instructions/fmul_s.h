// fmul.s: rd = rs1 * rs2 in binary32, rounded
#pragma once

#include "riscv/instructions/fp_frame.h"

template <class C>
reg_t insn_fmul_s(C& c) {
  return fp_exec<float32_t, float32_t, float32_t>(c, FP_ARITH, f32_mul);
}
