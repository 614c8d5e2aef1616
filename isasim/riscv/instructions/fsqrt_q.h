// fsqrt.q: rd = the square root of rs1 in binary128
#pragma once

#include "riscv/instructions/fp_frame.h"

template <class C>
reg_t insn_fsqrt_q(C& c) {
  return fp_exec<float128_t, float128_t>(c, FP_RM | FP_FLAGS, f128_sqrt);
}
