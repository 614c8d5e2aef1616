// c.fsdsp: the low doubleword of fs2 to x2 + offset
#pragma once

#include "riscv/instructions/helpers.h"
#include "riscv/instructions/fp_access.h"

template <class C>
reg_t insn_c_fsdsp(C& c) {
  fp_store<uint64_t>(c, c.c_rs2(), C::sext_xlen(c.x(2) + c.c_sdsp_imm()));
  return c.next(2);
}
