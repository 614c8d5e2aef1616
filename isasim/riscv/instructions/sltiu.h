// sltiu: rd = rs1 < imm, unsigned (the immediate sign-extended first)
#pragma once

#include "riscv/instructions/helpers.h"

template <class C>
reg_t insn_sltiu(C& c) {
  c.uses(USE_RD | USE_RS1);
  c.set_x(c.rd(), reg_t(c.ux(c.rs1()) < C::zext_xlen(c.i_imm())));
  return c.next();
}
