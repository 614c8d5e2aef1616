// fsqrt.s: rd = the square root of rs1 in binary32
#pragma once

#include "riscv/instructions/fp_frame.h"

template <class C>
reg_t insn_fsqrt_s(C& c) {
  return fp_exec<float32_t, float32_t>(c, FP_ARITH, f32_sqrt);
}
