// c.slli: rd <<= shamt (at XLEN 32 a shift amount with bit 5 set is reserved)
#pragma once

#include "riscv/instructions/helpers.h"

template <class C>
reg_t insn_c_slli(C& c) {
  if (!C::rv64 && (c.c_shamt() & 32)) c.illegal();
  c.reg_ok(c.c_rd());
  c.set_x(c.c_rd(), c.x(c.c_rd()) << c.c_shamt());
  return c.next(2);
}
