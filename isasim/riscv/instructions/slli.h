// slli: rd = rs1 << shamt (a 6-bit amount only at XLEN 64)
#pragma once

#include "riscv/instructions/helpers.h"

template <class C>
reg_t insn_slli(C& c) {
  c.uses(USE_RD | USE_RS1);
  if (!C::rv64 && (c.shamt() & 32)) c.illegal();
  c.set_x(c.rd(), c.x(c.rs1()) << c.shamt());
  return c.next();
}
