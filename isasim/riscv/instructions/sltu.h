// sltu: rd = rs1 < rs2, unsigned
#pragma once

#include "riscv/instructions/helpers.h"

template <class C>
reg_t insn_sltu(C& c) {
  c.uses(USE_RD | USE_RS1 | USE_RS2);
  c.set_x(c.rd(), reg_t(c.ux(c.rs1()) < c.ux(c.rs2())));
  return c.next();
}
