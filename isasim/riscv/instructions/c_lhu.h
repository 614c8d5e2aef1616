// c.lhu: rd' = the halfword at rs1' + uimm (0 or 2), zero-extended
#pragma once

#include "riscv/instructions/helpers.h"

template <class C>
reg_t insn_c_lhu(C& c) {
  const reg_t off = c.insn.rvc_lhimm();
  load_into<uint16_t>(c, c.c_rs2s(), C::sext_xlen(c.x(c.c_rs1s()) + off));
  return c.next(2);
}
