// auipc: rd = pc + the U-form immediate
#pragma once

#include "riscv/instructions/helpers.h"

template <class C>
reg_t insn_auipc(C& c) {
  c.uses(USE_RD);
  c.set_x(c.rd(), c.pc + c.u_imm());
  return c.next();
}
