// c.lw: rd' = the word at rs1' + offset
#pragma once

#include "riscv/instructions/helpers.h"

template <class C>
reg_t insn_c_lw(C& c) {
  load_into<int32_t>(c, c.c_rs2s(), C::sext_xlen(c.x(c.c_rs1s()) + c.c_lw_imm()));
  return c.next(2);
}
