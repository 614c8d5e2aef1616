// srai: rd = rs1 >> shamt, arithmetic
#pragma once

#include "riscv/instructions/helpers.h"

template <class C>
reg_t insn_srai(C& c) {
  c.uses(USE_RD | USE_RS1);
  // At XLEN 32 an amount of 32 or more is illegal rather than truncated.
  if (!C::rv64 && (c.shamt() & 32)) c.illegal();
  c.set_x(c.rd(), reg_t(c.sx(c.rs1()) >> c.shamt()));
  return c.next();
}
