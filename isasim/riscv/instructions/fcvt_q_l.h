// fcvt.q.l: rd = the signed 64-bit integer x[rs1] in binary128 (RV64 only)
#pragma once

#include "riscv/instructions/fp_frame.h"

template <class C>
reg_t insn_fcvt_q_l(C& c) {
  return fp_exec<float128_t, fp_x64>(c, FP_RM | FP_FLAGS | FP_RV64_ONLY, i64_to_f128);
}
