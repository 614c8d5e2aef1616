// sb.rl: the low byte of rs2 to rs1 (a plain store)
#pragma once

#include "riscv/instructions/helpers.h"

template <class C>
reg_t insn_sb_rl(C& c) {
  c.uses(USE_RS1 | USE_RS2);
  store_from<uint8_t>(c, c.x(c.rs1()), c.x(c.rs2()));
  return c.next();
}
