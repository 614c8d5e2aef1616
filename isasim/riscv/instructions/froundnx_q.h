// froundnx.q: rd = rs1 rounded to an integral binary128 value, inexact when it changes
#pragma once

#include "riscv/instructions/fp_frame.h"

template <class C>
reg_t insn_froundnx_q(C& c) {
  return fp_exec<float128_t, float128_t>(c, FP_RM_ARG | FP_FLAGS, [](unsigned rm, float128_t a) {
    return f128_roundToInt(a, rm, true);
  });
}
