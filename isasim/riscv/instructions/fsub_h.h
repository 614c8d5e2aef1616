// fsub.h: rd = rs1 - rs2 in binary16, rounded
#pragma once

#include "riscv/instructions/fp_frame.h"

template <class C>
reg_t insn_fsub_h(C& c) {
  return fp_exec<float16_t, float16_t, float16_t>(c, FP_ARITH, f16_sub);
}
