// slliw: rd = sext32(rs1 << shamt[4:0])
#pragma once

#include "riscv/instructions/helpers.h"

template <class C>
reg_t insn_slliw(C& c) {
  c.require_rv64();
  c.uses(USE_RD | USE_RS1);
  // Only five amount bits count, so shamt 33 shifts by 1.
  c.set_x(c.rd(), C::sext32(c.x(c.rs1()) << (c.shamt() & 31)));
  return c.next();
}
