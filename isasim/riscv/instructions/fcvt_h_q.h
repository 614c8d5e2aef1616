// fcvt.h.q: f[rd] = the binary128 rs1 rounded to binary16
#pragma once

#include "riscv/instructions/fp_frame.h"

template <class C>
reg_t insn_fcvt_h_q(C& c) {
  return fp_exec<float16_t, float128_t>(c, FP_RM | FP_FLAGS, f128_to_f16);
}
