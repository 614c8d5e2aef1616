// c.zext.w (XLEN 64): rd' zero-extended from 32 bits
#pragma once

#include "riscv/instructions/helpers.h"

template <class C>
reg_t insn_c_zext_w(C& c) {
  c.require_rv64();
  const unsigned r = c.c_rs1s();
  c.set_x(r, c.x(r) & 0xffffffff);
  return c.next(2);
}
