// c.swsp: the low word of rs2 to x2 + offset
#pragma once

#include "riscv/instructions/helpers.h"

template <class C>
reg_t insn_c_swsp(C& c) {
  c.reg_ok(c.c_rs2());
  store_from<uint32_t>(c, C::sext_xlen(c.x(2) + c.c_swsp_imm()), c.x(c.c_rs2()));
  return c.next(2);
}
