// lbu: rd = the uint8_t at rs1 + imm
#pragma once

#include "riscv/instructions/helpers.h"

template <class C>
reg_t insn_lbu(C& c) {
  c.uses(USE_RD | USE_RS1);
  load_into<uint8_t>(c, c.rd(), C::sext_xlen(c.x(c.rs1()) + c.i_imm()));
  return c.next();
}
