// c.zext.h: rd' zero-extended from 16 bits
#pragma once

#include "riscv/instructions/helpers.h"

template <class C>
reg_t insn_c_zext_h(C& c) {
  const unsigned r = c.c_rs1s();
  const reg_t v = c.x(r);
  c.set_x(r, v & 0xffff);
  return c.next(2);
}
