// fsgnjx.h: the magnitude of rs1 with the sign of rs1 XOR sign of rs2
#pragma once

#include "riscv/instructions/fp_frame.h"

template <class C>
reg_t insn_fsgnjx_h(C& c) {
  return fp_exec<float16_t, float16_t, float16_t>(
      c, FP_XFORM, [](float16_t a, float16_t b) { return fp_sgnj(a, b, FP_SGNJX); });
}
