// feq.q: x[rd] = rs1 == rs2, quiet
#pragma once

#include "riscv/instructions/fp_frame.h"

template <class C>
reg_t insn_feq_q(C& c) {
  return fp_exec<fp_x64, float128_t, float128_t>(c, FP_FLAGS, f128_eq);
}
