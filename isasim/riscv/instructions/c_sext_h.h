// c.sext.h: rd' sign-extended from 16 bits
#pragma once

#include "riscv/instructions/helpers.h"

template <class C>
reg_t insn_c_sext_h(C& c) {
  const unsigned r = c.c_rs1s();
  const reg_t v = c.x(r);
  c.set_x(r, reg_t(sreg_t(int16_t(v))));
  return c.next(2);
}
