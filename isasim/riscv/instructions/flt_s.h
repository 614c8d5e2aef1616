// flt.s: x[rd] = rs1 < rs2, signalling
#pragma once

#include "riscv/instructions/fp_frame.h"

template <class C>
reg_t insn_flt_s(C& c) {
  return fp_exec<fp_x64, float32_t, float32_t>(c, FP_FLAGS | FP_XFORM, f32_lt);
}
