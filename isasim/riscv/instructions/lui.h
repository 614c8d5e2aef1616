// lui: rd = the U-form immediate
#pragma once

#include "riscv/instructions/helpers.h"

template <class C>
reg_t insn_lui(C& c) {
  c.uses(USE_RD);
  c.set_x(c.rd(), c.u_imm());
  return c.next();
}
