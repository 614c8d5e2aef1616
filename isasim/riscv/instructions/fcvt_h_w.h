// fcvt.h.w: rd = the signed 32-bit integer x[rs1] in binary16
#pragma once

#include "riscv/instructions/fp_frame.h"

template <class C>
reg_t insn_fcvt_h_w(C& c) {
  return fp_exec<float16_t, fp_x32>(c, FP_ARITH, i32_to_f16);
}
