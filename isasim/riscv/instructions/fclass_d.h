// fclass.d: x[rd] = the class mask of rs1
#pragma once

#include "riscv/instructions/fp_frame.h"

template <class C>
reg_t insn_fclass_d(C& c) {
  return fp_exec<fp_x64, float64_t>(c, FP_XFORM, f64_classify);
}
