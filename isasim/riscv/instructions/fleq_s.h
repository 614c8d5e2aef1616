// fleq.s: x[rd] = rs1 <= rs2, quiet
#pragma once

#include "riscv/instructions/fp_frame.h"

template <class C>
reg_t insn_fleq_s(C& c) {
  return fp_exec<fp_x64, float32_t, float32_t>(c, FP_FLAGS, f32_le_quiet);
}
