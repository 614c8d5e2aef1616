// fld: f[rd] = the 8 bytes at x[rs1] + offset, NaN-boxed
#pragma once

#include "riscv/instructions/fp_frame.h"

template <class C>
reg_t insn_fld(C& c) {
  return fp_load<float64_t, uint64_t>(c);
}
