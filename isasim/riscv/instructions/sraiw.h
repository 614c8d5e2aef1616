// sraiw: rd = sext32(rs1[31:0] >> shamt[4:0]), arithmetic
#pragma once

#include "riscv/instructions/helpers.h"

template <class C>
reg_t insn_sraiw(C& c) {
  c.require_rv64();
  c.uses(USE_RD | USE_RS1);
  // Shifting the low word as int32_t keeps its sign: 0x80000000 >> 4 gives 0xfffffffff8000000.
  c.set_x(c.rd(), reg_t(sreg_t(int32_t(c.x(c.rs1())) >> (c.shamt() & 31))));
  return c.next();
}
