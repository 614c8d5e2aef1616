// fcvt.q.wu: rd = the unsigned 32-bit integer x[rs1] in binary128
#pragma once

#include "riscv/instructions/fp_frame.h"

template <class C>
reg_t insn_fcvt_q_wu(C& c) {
  return fp_exec<float128_t, fp_x32>(c, FP_RM | FP_FLAGS, ui32_to_f128);
}
