// flt.d: x[rd] = rs1 < rs2, signalling
#pragma once

#include "riscv/instructions/fp_frame.h"

template <class C>
reg_t insn_flt_d(C& c) {
  return fp_exec<fp_x64, float64_t, float64_t>(c, FP_FLAGS | FP_XFORM, f64_lt);
}
