// fsgnj.q: the magnitude of rs1 with the sign of rs2
#pragma once

#include "riscv/instructions/fp_frame.h"

template <class C>
reg_t insn_fsgnj_q(C& c) {
  return fp_exec<float128_t, float128_t, float128_t>(
      c, 0, [](float128_t a, float128_t b) { return fp_sgnj(a, b, FP_SGNJ); });
}
