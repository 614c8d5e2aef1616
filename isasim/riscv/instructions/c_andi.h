// c.andi: rd' &= imm
#pragma once

#include "riscv/instructions/helpers.h"

// ANDs rs1' with the immediate in place, then advances the pc two bytes.
template <class C>
reg_t insn_c_andi(C& c) {
  c.set_x(c.c_rs1s(), c.x(c.c_rs1s()) & c.c_imm());
  return c.next(2);
}
