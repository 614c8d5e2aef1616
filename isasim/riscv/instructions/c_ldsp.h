// c.ldsp: XLEN 64: rd = the doubleword at x2 + offset.  XLEN 32 (Zclsd): the even
// pair rd, rd + 1.  rd = x0 is reserved
#pragma once

#include "riscv/instructions/helpers.h"

template <class C>
reg_t insn_c_ldsp(C& c) {
  const unsigned rd = c.c_rd();
  if constexpr (C::rv64) {
    if (rd == 0) c.illegal();
    c.reg_ok(rd);
    load_into<int64_t>(c, rd, c.x(2) + c.c_ldsp_imm());
  } else {
    if (rd == 0 || (rd & 1)) c.illegal();
    c.reg_ok(rd + 1);
    load_pair(c, rd, C::sext_xlen(c.x(2) + c.c_ldsp_imm()));
  }
  return c.next(2);
}
