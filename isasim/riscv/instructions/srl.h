// srl: rd = rs1 >> rs2, logical
#pragma once

#include "riscv/instructions/helpers.h"

template <class C>
reg_t insn_srl(C& c) {
  c.uses(USE_RD | USE_RS1 | USE_RS2);
  c.set_x(c.rd(), c.ux(c.rs1()) >> (c.x(c.rs2()) & (C::xlen - 1)));
  return c.next();
}
