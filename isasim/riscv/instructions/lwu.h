// lwu: rd = the uint32_t at rs1 + imm
#pragma once

#include "riscv/instructions/helpers.h"

template <class C>
reg_t insn_lwu(C& c) {
  c.require_rv64();
  c.uses(USE_RD | USE_RS1);
  load_into<uint32_t>(c, c.rd(), C::sext_xlen(c.x(c.rs1()) + c.i_imm()));
  return c.next();
}
