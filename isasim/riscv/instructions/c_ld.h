// c.ld: XLEN 64: rd' = the doubleword at rs1' + offset.  XLEN 32 (Zclsd): the
// even pair rd', rd' + 1 from one 8-byte load
#pragma once

#include "riscv/instructions/helpers.h"

template <class C>
reg_t insn_c_ld(C& c) {
  if constexpr (C::rv64) {
    load_into<int64_t>(c, c.c_rs2s(), c.x(c.c_rs1s()) + c.c_ld_imm());
  } else {
    if (c.c_rs2s() & 1) c.illegal();
    load_pair(c, c.c_rs2s(), C::sext_xlen(c.x(c.c_rs1s()) + c.c_ld_imm()));
  }
  return c.next(2);
}
