// fround.d: rd = rs1 rounded to an integral binary64 value, never inexact
#pragma once

#include "riscv/instructions/fp_frame.h"

template <class C>
reg_t insn_fround_d(C& c) {
  return fp_exec<float64_t, float64_t>(c, FP_RM_ARG | FP_FLAGS, [](unsigned rm, float64_t a) {
    return f64_roundToInt(a, rm, false);
  });
}
