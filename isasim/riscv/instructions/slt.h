// slt: rd = rs1 < rs2, signed
#pragma once

#include "riscv/instructions/helpers.h"

template <class C>
reg_t insn_slt(C& c) {
  c.uses(USE_RD | USE_RS1 | USE_RS2);
  c.set_x(c.rd(), reg_t(c.sx(c.rs1()) < c.sx(c.rs2())));
  return c.next();
}
