// fsgnjn.d: the magnitude of rs1 with the inverted sign of rs2
#pragma once

#include "riscv/instructions/fp_frame.h"

template <class C>
reg_t insn_fsgnjn_d(C& c) {
  return fp_exec<float64_t, float64_t, float64_t>(
      c, FP_XFORM, [](float64_t a, float64_t b) { return fp_sgnj(a, b, FP_SGNJN); });
}
