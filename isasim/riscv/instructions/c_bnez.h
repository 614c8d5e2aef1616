// c.bnez: branch when rs1' is not zero
#pragma once

#include "riscv/instructions/helpers.h"

template <class C>
reg_t insn_c_bnez(C& c) {
  if (c.x(c.c_rs1s()) == 0) return c.next(2);
  return c.jump_target(c.pc + c.c_b_imm());
}
