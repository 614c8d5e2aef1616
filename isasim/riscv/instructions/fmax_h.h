// fmax.h: the larger of rs1 and rs2 (-0 below +0); one NaN gives the other operand
#pragma once

#include "riscv/instructions/fp_frame.h"

template <class C>
reg_t insn_fmax_h(C& c) {
  return fp_exec<float16_t, float16_t, float16_t>(c, FP_FLAGS | FP_XFORM, f16_max);
}
