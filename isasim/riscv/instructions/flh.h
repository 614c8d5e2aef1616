// flh: f[rd] = the 2 bytes at x[rs1] + offset, NaN-boxed
#pragma once

#include "riscv/instructions/fp_frame.h"

template <class C>
reg_t insn_flh(C& c) {
  return fp_load<float16_t, uint16_t>(c);
}
