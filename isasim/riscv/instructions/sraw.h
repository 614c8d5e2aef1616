// sraw: rd = sext32(rs1[31:0] >> rs2[4:0]), arithmetic
#pragma once

#include "riscv/instructions/helpers.h"

template <class C>
reg_t insn_sraw(C& c) {
  c.require_rv64();
  c.uses(USE_RD | USE_RS1 | USE_RS2);
  // Only rs2's low five bits count, so rs2 = 33 shifts by one.
  c.set_x(c.rd(), reg_t(sreg_t(int32_t(c.x(c.rs1())) >> (c.x(c.rs2()) & 31))));
  return c.next();
}
