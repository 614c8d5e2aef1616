// fcvt.s.wu: rd = the unsigned 32-bit integer x[rs1] in binary32
#pragma once

#include "riscv/instructions/fp_frame.h"

template <class C>
reg_t insn_fcvt_s_wu(C& c) {
  return fp_exec<float32_t, fp_x32>(c, FP_ARITH, ui32_to_f32);
}
