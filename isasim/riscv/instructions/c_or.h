// c.or: rd' = rd' | rs2'
#pragma once

#include "riscv/instructions/helpers.h"

template <class C>
reg_t insn_c_or(C& c) {
  c.set_x(c.c_rs1s(), c.x(c.c_rs1s()) | c.x(c.c_rs2s()));
  return c.next(2);
}
