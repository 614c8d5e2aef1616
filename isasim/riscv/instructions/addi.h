// addi: rd = rs1 + imm
#pragma once

#include "riscv/instructions/helpers.h"

template <class C>
reg_t insn_addi(C& c) {
  c.uses(USE_RD | USE_RS1);
  c.set_x(c.rd(), c.x(c.rs1()) + c.i_imm());
  return c.next();
}
