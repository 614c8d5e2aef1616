// fnmadd.h: rd = -(rs1 * rs2) - rs3 in binary16, one rounding
#pragma once

#include "riscv/instructions/fp_frame.h"

template <class C>
reg_t insn_fnmadd_h(C& c) {
  return fp_exec<float16_t, float16_t, float16_t, float16_t>(c, FP_ARITH,
                                                             fp_fma(f16_mulAdd, true, true));
}
