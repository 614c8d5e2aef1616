// remu: rd = rs1 % rs2, unsigned; the dividend for a zero divisor
#pragma once

#include "riscv/instructions/helpers.h"
#include "riscv/instructions/muldiv.h"

template <class C>
reg_t insn_remu(C& c) {
  c.uses(USE_RD | USE_RS1 | USE_RS2);
  c.set_x(c.rd(), div_unsigned<C>(c.x(c.rs1()), c.x(c.rs2()), true));
  return c.next();
}
