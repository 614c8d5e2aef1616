// fleq.d: x[rd] = rs1 <= rs2, quiet
#pragma once

#include "riscv/instructions/fp_frame.h"

template <class C>
reg_t insn_fleq_d(C& c) {
  return fp_exec<fp_x64, float64_t, float64_t>(c, FP_FLAGS, f64_le_quiet);
}
