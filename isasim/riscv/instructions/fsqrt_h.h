// fsqrt.h: rd = the square root of rs1 in binary16
#pragma once

#include "riscv/instructions/fp_frame.h"

template <class C>
reg_t insn_fsqrt_h(C& c) {
  return fp_exec<float16_t, float16_t>(c, FP_ARITH, f16_sqrt);
}
