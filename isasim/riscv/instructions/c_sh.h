// c.sh: the low halfword of rs2' to rs1' + uimm (0 or 2)
#pragma once

#include "riscv/instructions/helpers.h"

template <class C>
reg_t insn_c_sh(C& c) {
  const reg_t off = c.insn.rvc_lhimm();
  store_from<uint16_t>(c, C::sext_xlen(c.x(c.c_rs1s()) + off), c.x(c.c_rs2s()));
  return c.next(2);
}
