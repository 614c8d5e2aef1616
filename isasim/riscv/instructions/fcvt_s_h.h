// fcvt.s.h: rd = the binary16 rs1 widened to binary32 (exact)
#pragma once

#include "riscv/instructions/fp_frame.h"

template <class C>
reg_t insn_fcvt_s_h(C& c) {
  return fp_exec<float32_t, float16_t>(c, FP_ARITH, f16_to_f32);
}
