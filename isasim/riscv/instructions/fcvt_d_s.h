// fcvt.d.s: rd = the binary32 rs1 widened to binary64 (exact)
#pragma once

#include "riscv/instructions/fp_frame.h"

template <class C>
reg_t insn_fcvt_d_s(C& c) {
  return fp_exec<float64_t, float32_t>(c, FP_ARITH, f32_to_f64);
}
