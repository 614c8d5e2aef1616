// c.sext.b: rd' sign-extended from 8 bits
#pragma once

#include "riscv/instructions/helpers.h"

template <class C>
reg_t insn_c_sext_b(C& c) {
  const unsigned r = c.c_rs1s();
  const reg_t v = c.x(r);
  c.set_x(r, reg_t(sreg_t(int8_t(v))));
  return c.next(2);
}
