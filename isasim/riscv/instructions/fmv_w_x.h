// fmv.w.x: f[rd] = bits 31:0 of x[rs1], NaN-boxed
#pragma once

#include "riscv/instructions/fp_frame.h"

template <class C>
reg_t insn_fmv_w_x(C& c) {
  return fp_move_from_x<32>(c);
}
