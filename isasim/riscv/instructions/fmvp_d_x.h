// fmvp.d.x: f[rd] = the binary64 with bits 31:0 from x[rs1] and 63:32 from x[rs2] (RV32 only)
#pragma once

#include "riscv/instructions/fp_frame.h"

template <class C>
reg_t insn_fmvp_d_x(C& c) {
  return fp_exec<float64_t, fp_x32, fp_x32>(c, FP_RV32_ONLY, [](uint32_t lo, uint32_t hi) {
    return float64_t{lo | (uint64_t(hi) << 32)};
  });
}
