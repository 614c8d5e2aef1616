// fcvt.d.h: rd = the binary16 rs1 widened to binary64 (exact)
#pragma once

#include "riscv/instructions/fp_frame.h"

template <class C>
reg_t insn_fcvt_d_h(C& c) {
  return fp_exec<float64_t, float16_t>(c, FP_ARITH, f16_to_f64);
}
