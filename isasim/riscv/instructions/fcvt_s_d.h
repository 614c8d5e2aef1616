// fcvt.s.d: rd = the binary64 rs1 rounded to binary32
#pragma once

#include "riscv/instructions/fp_frame.h"

template <class C>
reg_t insn_fcvt_s_d(C& c) {
  return fp_exec<float32_t, float64_t>(c, FP_ARITH, f64_to_f32);
}
