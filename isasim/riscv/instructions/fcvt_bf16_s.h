// fcvt.bf16.s: rd = the binary32 rs1 rounded to bfloat16
#pragma once

#include "riscv/instructions/fp_frame.h"

template <class C>
reg_t insn_fcvt_bf16_s(C& c) {
  return fp_exec<bfloat16_t, float32_t>(c, FP_ARITH, f32_to_bf16);
}
