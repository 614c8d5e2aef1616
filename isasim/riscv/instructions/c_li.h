// c.li: rd = imm (rd = x0: a hint)
#pragma once

#include "riscv/instructions/helpers.h"

template <class C>
reg_t insn_c_li(C& c) {
  c.reg_ok(c.c_rd());
  c.set_x(c.c_rd(), c.c_imm());
  return c.next(2);
}
