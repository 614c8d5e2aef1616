// fclass.q: x[rd] = the class mask of rs1
#pragma once

#include "riscv/instructions/fp_frame.h"

template <class C>
reg_t insn_fclass_q(C& c) {
  return fp_exec<fp_x64, float128_t>(c, 0, f128_classify);
}
