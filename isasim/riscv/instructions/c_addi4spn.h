// c.addi4spn: rd' = x2 + the scaled immediate; a zero immediate is reserved (0x0000 is
// the defined illegal instruction)
#pragma once

#include "riscv/instructions/helpers.h"

template <class C>
reg_t insn_c_addi4spn(C& c) {
  if (c.c_addi4spn_imm() == 0) c.illegal();
  c.set_x(c.c_rs2s(), c.x(2) + c.c_addi4spn_imm());
  return c.next(2);
}
