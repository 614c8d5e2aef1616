// mul: rd = the low XLEN bits of rs1 * rs2
#pragma once

#include "riscv/instructions/helpers.h"
#include "riscv/instructions/muldiv.h"

template <class C>
reg_t insn_mul(C& c) {
  c.uses(USE_RD | USE_RS1 | USE_RS2);
  c.set_x(c.rd(), c.x(c.rs1()) * c.x(c.rs2()));
  return c.next();
}
