// bltu: branch when rs1 <, unsigned rs2; a not-taken branch checks no target
#pragma once

#include "riscv/instructions/helpers.h"

template <class C>
reg_t insn_bltu(C& c) {
  c.uses(USE_RS1 | USE_RS2);
  if (!(c.ux(c.rs1()) < c.ux(c.rs2()))) return c.next();
  return c.jump_target(c.pc + c.b_imm());
}
