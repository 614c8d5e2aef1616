// flw: f[rd] = the 4 bytes at x[rs1] + offset, NaN-boxed
#pragma once

#include "riscv/instructions/fp_frame.h"

template <class C>
reg_t insn_flw(C& c) {
  return fp_load<float32_t, uint32_t>(c);
}
