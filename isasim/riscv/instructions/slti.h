// slti: rd = rs1 < imm, signed
#pragma once

#include "riscv/instructions/helpers.h"

template <class C>
reg_t insn_slti(C& c) {
  c.uses(USE_RD | USE_RS1);
  c.set_x(c.rd(), reg_t(c.sx(c.rs1()) < c.i_imm()));
  return c.next();
}
