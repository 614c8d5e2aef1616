// c.sw: the low word of rs2' to rs1' + offset
#pragma once

#include "riscv/instructions/helpers.h"

template <class C>
reg_t insn_c_sw(C& c) {
  store_from<uint32_t>(c, C::sext_xlen(c.x(c.c_rs1s()) + c.c_lw_imm()), c.x(c.c_rs2s()));
  return c.next(2);
}
