// c.lbu: rd' = the byte at rs1' + uimm (0-3), zero-extended
#pragma once

#include "riscv/instructions/helpers.h"

template <class C>
reg_t insn_c_lbu(C& c) {
  const reg_t off = c.insn.rvc_lbimm();
  load_into<uint8_t>(c, c.c_rs2s(), C::sext_xlen(c.x(c.c_rs1s()) + off));
  return c.next(2);
}
