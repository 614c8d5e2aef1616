// c.fswsp: the low word of fs2 to x2 + offset
#pragma once

#include "riscv/instructions/helpers.h"
#include "riscv/instructions/fp_access.h"

template <class C>
reg_t insn_c_fswsp(C& c) {
  fp_store<uint32_t>(c, c.c_rs2(), C::sext_xlen(c.x(2) + c.c_swsp_imm()));
  return c.next(2);
}
