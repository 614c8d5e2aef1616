// blt: branch when rs1 <, signed rs2; a not-taken branch checks no target
#pragma once

#include "riscv/instructions/helpers.h"

template <class C>
reg_t insn_blt(C& c) {
  c.uses(USE_RS1 | USE_RS2);
  if (!(c.sx(c.rs1()) < c.sx(c.rs2()))) return c.next();
  return c.jump_target(c.pc + c.b_imm());
}
