// fmv.x.h: x[rd] = bits 15:0 of the f[rs1] image, sign-extended
#pragma once

#include "riscv/instructions/fp_frame.h"

template <class C>
reg_t insn_fmv_x_h(C& c) {
  return fp_move_to_x<16>(c);
}
