// c.subw: rd' = sext32(rd' - rs2')
#pragma once

#include "riscv/instructions/helpers.h"

// Refused unless XLEN is 64; the 32-bit difference is sign-extended into rs1'.
template <class C>
reg_t insn_c_subw(C& c) {
  c.require_rv64();
  c.set_x(c.c_rs1s(), C::sext32(c.x(c.c_rs1s()) - c.x(c.c_rs2s())));
  return c.next(2);
}
