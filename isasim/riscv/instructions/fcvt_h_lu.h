// fcvt.h.lu: rd = the unsigned 64-bit integer x[rs1] in binary16 (RV64 only)
#pragma once

#include "riscv/instructions/fp_frame.h"

template <class C>
reg_t insn_fcvt_h_lu(C& c) {
  return fp_exec<float16_t, fp_x64>(c, FP_ARITH | FP_RV64_ONLY, ui64_to_f16);
}
