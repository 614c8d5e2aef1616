// fcvt.s.bf16: rd = the bfloat16 rs1 widened to binary32 (exact)
#pragma once

#include "riscv/instructions/fp_frame.h"

template <class C>
reg_t insn_fcvt_s_bf16(C& c) {
  return fp_exec<float32_t, bfloat16_t>(c, FP_ARITH, bf16_to_f32);
}
