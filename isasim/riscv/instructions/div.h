// div: rd = rs1 / rs2, signed, rounded toward zero; all ones for a zero
// divisor, the dividend for the most negative dividend over -1
#pragma once

#include "riscv/instructions/helpers.h"
#include "riscv/instructions/muldiv.h"

template <class C>
reg_t insn_div(C& c) {
  c.uses(USE_RD | USE_RS1 | USE_RS2);
  c.set_x(c.rd(), div_signed<C>(c.x(c.rs1()), c.x(c.rs2()), false));
  return c.next();
}
