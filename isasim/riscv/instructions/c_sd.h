// c.sd: XLEN 64: rs2' to rs1' + offset.  XLEN 32 (Zclsd): the even pair rs2',
// rs2' + 1 as one 8-byte store
#pragma once

#include "riscv/instructions/helpers.h"

template <class C>
reg_t insn_c_sd(C& c) {
  if constexpr (C::rv64) {
    store_from<uint64_t>(c, c.x(c.c_rs1s()) + c.c_ld_imm(), c.x(c.c_rs2s()));
  } else {
    if (c.c_rs2s() & 1) c.illegal();
    store_pair(c, c.c_rs2s(), C::sext_xlen(c.x(c.c_rs1s()) + c.c_ld_imm()));
  }
  return c.next(2);
}
