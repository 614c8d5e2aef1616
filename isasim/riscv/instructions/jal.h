// jal: rd = pc + 4, jump pc-relative; the target is checked before rd is written
#pragma once

#include "riscv/instructions/helpers.h"

template <class C>
reg_t insn_jal(C& c) {
  c.uses(USE_RD);
  const reg_t target = c.jump_target(c.pc + c.j_imm());
  c.set_x(c.rd(), c.next());
  return target;
}
