// c.sdsp: XLEN 64: rs2 to x2 + offset.  XLEN 32 (Zclsd): the even pair rs2, rs2 + 1
// (x0: eight zero bytes)
#pragma once

#include "riscv/instructions/helpers.h"

template <class C>
reg_t insn_c_sdsp(C& c) {
  const unsigned rs2 = c.c_rs2();
  if constexpr (C::rv64) {
    c.reg_ok(rs2);
    store_from<uint64_t>(c, c.x(2) + c.c_sdsp_imm(), c.x(rs2));
  } else {
    if (rs2 & 1) c.illegal();
    if (rs2) c.reg_ok(rs2 + 1);
    store_pair(c, rs2, C::sext_xlen(c.x(2) + c.c_sdsp_imm()));
  }
  return c.next(2);
}
