// c.lwsp: rd = the word at x2 + offset; rd = x0 is reserved
#pragma once

#include "riscv/instructions/helpers.h"

template <class C>
reg_t insn_c_lwsp(C& c) {
  if (c.c_rd() == 0) c.illegal();
  c.reg_ok(c.c_rd());
  load_into<int32_t>(c, c.c_rd(), C::sext_xlen(c.x(2) + c.c_lwsp_imm()));
  return c.next(2);
}
