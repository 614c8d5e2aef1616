// fsqrt.d: rd = the square root of rs1 in binary64
#pragma once

#include "riscv/instructions/fp_frame.h"

template <class C>
reg_t insn_fsqrt_d(C& c) {
  return fp_exec<float64_t, float64_t>(c, FP_ARITH, f64_sqrt);
}
