// fcvt.q.h: f[rd] = the binary16 rs1 widened to binary128 (exact)
#pragma once

#include "riscv/instructions/fp_frame.h"

template <class C>
reg_t insn_fcvt_q_h(C& c) {
  return fp_exec<float128_t, float16_t>(c, FP_RM | FP_FLAGS, f16_to_f128);
}
