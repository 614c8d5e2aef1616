// fsgnjn.s: the magnitude of rs1 with the inverted sign of rs2
#pragma once

#include "riscv/instructions/fp_frame.h"

template <class C>
reg_t insn_fsgnjn_s(C& c) {
  return fp_exec<float32_t, float32_t, float32_t>(
      c, FP_XFORM, [](float32_t a, float32_t b) { return fp_sgnj(a, b, FP_SGNJN); });
}
