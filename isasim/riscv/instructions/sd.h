// sd: XLEN 64: the doubleword rs2 to rs1 + imm.  XLEN 32 (Zilsd): the even pair
// rs2, rs2 + 1 as one 8-byte store; x0 stores zeros
#pragma once

#include "riscv/instructions/helpers.h"

template <class C>
reg_t insn_sd(C& c) {
  c.uses(USE_RS1 | USE_RS2);
  if constexpr (C::rv64) {
    store_from<uint64_t>(c, c.x(c.rs1()) + c.s_imm(), c.x(c.rs2()));
  } else {
    if (c.rs2() & 1) c.illegal();
    if (c.rs2()) c.reg_ok(c.rs2() + 1);
    store_pair(c, c.rs2(), C::sext_xlen(c.x(c.rs1()) + c.s_imm()));
  }
  return c.next();
}
