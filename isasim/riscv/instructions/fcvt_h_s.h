// fcvt.h.s: rd = the binary32 rs1 rounded to binary16
#pragma once

#include "riscv/instructions/fp_frame.h"

template <class C>
reg_t insn_fcvt_h_s(C& c) {
  return fp_exec<float16_t, float32_t>(c, FP_ARITH, f32_to_f16);
}
