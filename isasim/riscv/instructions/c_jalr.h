// c.jalr: x1 = pc + 2, jump to the old rs1 with bit 0 cleared; rs1 = x0 is reserved
#pragma once

#include "riscv/instructions/helpers.h"

template <class C>
reg_t insn_c_jalr(C& c) {
  if (c.c_rd() == 0) c.illegal();
  const reg_t target = c.x(c.c_rd()) & ~reg_t(1);
  c.set_x(1, c.next(2));
  if (indirect_jump_lpad(c.p, c.c_rd())) {
    c.s.pc = target;
    return NPC_SERIALIZE_DONE;
  }
  return target;
}
