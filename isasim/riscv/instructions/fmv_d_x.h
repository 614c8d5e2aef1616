// fmv.d.x: f[rd] = bits 63:0 of x[rs1], NaN-boxed (RV64 only)
#pragma once

#include "riscv/instructions/fp_frame.h"

template <class C>
reg_t insn_fmv_d_x(C& c) {
  c.require_rv64();
  return fp_move_from_x<64>(c);
}
