// c.mv: rd = rs2; rs2 = x0 is not this instruction
#pragma once

#include "riscv/instructions/helpers.h"

template <class C>
reg_t insn_c_mv(C& c) {
  if (c.c_rs2() == 0) c.illegal();
  c.reg_ok(c.c_rd());
  c.set_x(c.c_rd(), c.x(c.c_rs2()));
  return c.next(2);
}
