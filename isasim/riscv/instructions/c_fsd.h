// c.fsd: the low doubleword of fs2' to rs1' + offset
#pragma once

#include "riscv/instructions/helpers.h"
#include "riscv/instructions/fp_access.h"

template <class C>
reg_t insn_c_fsd(C& c) {
  fp_store<uint64_t>(c, c.c_rs2s(), C::sext_xlen(c.x(c.c_rs1s()) + c.c_ld_imm()));
  return c.next(2);
}
