// fmv.x.d: x[rd] = bits 63:0 of the f[rs1] image, sign-extended (RV64 only)
#pragma once

#include "riscv/instructions/fp_frame.h"

template <class C>
reg_t insn_fmv_x_d(C& c) {
  c.require_rv64();
  return fp_move_to_x<64>(c);
}
