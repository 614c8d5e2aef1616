// divu: rd = rs1 / rs2, unsigned; all ones for a zero divisor
#pragma once

#include "riscv/instructions/helpers.h"
#include "riscv/instructions/muldiv.h"

template <class C>
reg_t insn_divu(C& c) {
  c.uses(USE_RD | USE_RS1 | USE_RS2);
  c.set_x(c.rd(), div_unsigned<C>(c.x(c.rs1()), c.x(c.rs2()), false));
  return c.next();
}
