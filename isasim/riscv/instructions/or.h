// or: rd = rs1 | rs2
#pragma once

#include "riscv/instructions/helpers.h"

template <class C>
reg_t insn_or(C& c) {
  c.uses(USE_RD | USE_RS1 | USE_RS2);
  c.set_x(c.rd(), c.x(c.rs1()) | c.x(c.rs2()));
  return c.next();
}
