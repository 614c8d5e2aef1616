// fnmsub.s: rd = -(rs1 * rs2) + rs3 in binary32, one rounding
#pragma once

#include "riscv/instructions/fp_frame.h"

template <class C>
reg_t insn_fnmsub_s(C& c) {
  return fp_exec<float32_t, float32_t, float32_t, float32_t>(c, FP_ARITH,
                                                             fp_fma(f32_mulAdd, true, false));
}
