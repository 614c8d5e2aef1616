// fround.h: rd = rs1 rounded to an integral binary16 value, never inexact
#pragma once

#include "riscv/instructions/fp_frame.h"

template <class C>
reg_t insn_fround_h(C& c) {
  return fp_exec<float16_t, float16_t>(c, FP_RM_ARG | FP_FLAGS, [](unsigned rm, float16_t a) {
    return f16_roundToInt(a, rm, false);
  });
}
