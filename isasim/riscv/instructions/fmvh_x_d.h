// fmvh.x.d: x[rd] = bits 63:32 of the binary64 rs1 (RV32 only)
#pragma once

#include "riscv/instructions/fp_frame.h"

template <class C>
reg_t insn_fmvh_x_d(C& c) {
  return fp_exec<fp_x32, float64_t>(c, FP_RV32_ONLY,
                                    [](float64_t a) { return uint32_t(a.v >> 32); });
}
