// fmv.x.w: x[rd] = bits 31:0 of the f[rs1] image, sign-extended
#pragma once

#include "riscv/instructions/fp_frame.h"

template <class C>
reg_t insn_fmv_x_w(C& c) {
  return fp_move_to_x<32>(c);
}
