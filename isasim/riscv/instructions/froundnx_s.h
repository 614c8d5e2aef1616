// froundnx.s: rd = rs1 rounded to an integral binary32 value, inexact when it changes
#pragma once

#include "riscv/instructions/fp_frame.h"

template <class C>
reg_t insn_froundnx_s(C& c) {
  return fp_exec<float32_t, float32_t>(c, FP_RM_ARG | FP_FLAGS, [](unsigned rm, float32_t a) {
    return f32_roundToInt(a, rm, true);
  });
}
