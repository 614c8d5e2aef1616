// c.mul: rd' = the low XLEN bits of rd' x rs2'
#pragma once

#include "riscv/instructions/helpers.h"

template <class C>
reg_t insn_c_mul(C& c) {
  const unsigned r = c.c_rs1s();
  c.set_x(r, c.x(r) * c.x(c.c_rs2s()));
  return c.next(2);
}
