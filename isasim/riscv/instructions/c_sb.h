// c.sb: the low byte of rs2' to rs1' + uimm (0-3)
#pragma once

#include "riscv/instructions/helpers.h"

template <class C>
reg_t insn_c_sb(C& c) {
  const reg_t off = c.insn.rvc_lbimm();
  store_from<uint8_t>(c, C::sext_xlen(c.x(c.c_rs1s()) + off), c.x(c.c_rs2s()));
  return c.next(2);
}
