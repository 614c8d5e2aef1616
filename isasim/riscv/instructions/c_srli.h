// c.srli: rd' >>= shamt, logical
#pragma once

#include "riscv/instructions/helpers.h"

// Shifts rs1' right through its unsigned read; at XLEN 32 an amount with bit 5 set is illegal.
template <class C>
reg_t insn_c_srli(C& c) {
  if (!C::rv64 && (c.c_shamt() & 32)) c.illegal();
  c.set_x(c.c_rs1s(), c.ux(c.c_rs1s()) >> c.c_shamt());
  return c.next(2);
}
