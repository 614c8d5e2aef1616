// feq.h: x[rd] = rs1 == rs2, quiet
#pragma once

#include "riscv/instructions/fp_frame.h"

template <class C>
reg_t insn_feq_h(C& c) {
  return fp_exec<fp_x64, float16_t, float16_t>(c, FP_FLAGS | FP_XFORM, f16_eq);
}
