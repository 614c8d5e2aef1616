// fcvt.lu.q: x[rd] = rs1 converted to an unsigned 64-bit integer, saturating (RV64 only)
#pragma once

#include "riscv/instructions/fp_frame.h"

template <class C>
reg_t insn_fcvt_lu_q(C& c) {
  return fp_exec<fp_x64, float128_t>(
      c, FP_RM | FP_FLAGS | FP_RV64_ONLY,
      [](unsigned rm, float128_t a) { return f128_to_ui64(a, rm, true); });
}
