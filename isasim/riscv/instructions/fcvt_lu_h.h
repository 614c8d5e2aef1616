// fcvt.lu.h: x[rd] = rs1 converted to an unsigned 64-bit integer, saturating (RV64 only)
#pragma once

#include "riscv/instructions/fp_frame.h"

template <class C>
reg_t insn_fcvt_lu_h(C& c) {
  return fp_exec<fp_x64, float16_t>(c, FP_ARITH | FP_RV64_ONLY, [](unsigned rm, float16_t a) {
    return f16_to_ui64(a, rm, true);
  });
}
