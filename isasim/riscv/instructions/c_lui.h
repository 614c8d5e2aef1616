// c.lui: one encoding, four meanings by rd and the immediate: c.addi16sp (rd =
// x2), c.lui (non-zero immediate), the c.mop.N space (zero immediate, rd odd
// below x16; c.sspush x1 and c.sspopchk x5 under Zicfiss), else reserved
#pragma once

#include "riscv/instructions/helpers.h"

template <class C>
reg_t insn_c_lui(C& c) {
  const unsigned rd = c.c_rd();
  if (rd == 2) {
    if (c.c_addi16sp_imm() == 0) c.illegal();
    c.set_x(2, c.x(2) + c.c_addi16sp_imm());
    return c.next(2);
  }
  if (c.c_imm() != 0) {
    c.reg_ok(rd);
    c.set_x(rd, c.c_lui_imm());
    return c.next(2);
  }
  c.illegal();
}
