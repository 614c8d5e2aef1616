// rem: rd = rs1 % rs2, signed (the sign of the dividend); the dividend for a zero
// divisor, 0 for the most negative dividend over -1
#pragma once

#include "riscv/instructions/helpers.h"
#include "riscv/instructions/muldiv.h"

template <class C>
reg_t insn_rem(C& c) {
  c.uses(USE_RD | USE_RS1 | USE_RS2);
  c.set_x(c.rd(), div_signed<C>(c.x(c.rs1()), c.x(c.rs2()), true));
  return c.next();
}
