// mulhu: rd = the high XLEN bits of unsigned rs1 * unsigned rs2
#pragma once

#include "riscv/instructions/helpers.h"
#include "riscv/instructions/muldiv.h"

template <class C>
reg_t insn_mulhu(C& c) {
  c.uses(USE_RD | USE_RS1 | USE_RS2);
  c.set_x(c.rd(), mul_high<C>(c.x(c.rs1()), false, c.x(c.rs2()), false));
  return c.next();
}
