// sb: the low uint8_t of rs2 to rs1 + imm
#pragma once

#include "riscv/instructions/helpers.h"

template <class C>
reg_t insn_sb(C& c) {
  c.uses(USE_RS1 | USE_RS2);
  store_from<uint8_t>(c, C::sext_xlen(c.x(c.rs1()) + c.s_imm()), c.x(c.rs2()));
  return c.next();
}
