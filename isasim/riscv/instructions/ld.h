// ld: XLEN 64: rd = the doubleword at rs1 + imm.  XLEN 32 (Zilsd): the even pair
// rd, rd + 1 from one 8-byte load; rd = x0 accesses nothing
#pragma once

#include "riscv/instructions/helpers.h"

template <class C>
reg_t insn_ld(C& c) {
  c.uses(USE_RD | USE_RS1);
  if constexpr (C::rv64) {
    load_into<int64_t>(c, c.rd(), c.x(c.rs1()) + c.i_imm());
  } else {
    if (c.rd() == 0) return c.next();
    if (c.rd() & 1) c.illegal();
    c.reg_ok(c.rd() + 1);
    load_pair(c, c.rd(), C::sext_xlen(c.x(c.rs1()) + c.i_imm()));
  }
  return c.next();
}
