// divuw: rd = sext32(rs1[31:0] / rs2[31:0]), unsigned
#pragma once

#include "riscv/instructions/helpers.h"
#include "riscv/instructions/muldiv.h"

template <class C>
reg_t insn_divuw(C& c) {
  // This is checked before the operands are read, so a rejected instruction reads and writes no
  // register.
  c.require_rv64();
  c.uses(USE_RD | USE_RS1 | USE_RS2);
  c.set_x(c.rd(), divw(c.x(c.rs1()), c.x(c.rs2()), false, false));
  return c.next();
}
