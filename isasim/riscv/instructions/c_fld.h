// c.fld: fd' = the doubleword at rs1' + offset, NaN-boxed; FS dirty
#pragma once

#include "riscv/instructions/helpers.h"
#include "riscv/instructions/fp_access.h"

template <class C>
reg_t insn_c_fld(C& c) {
  fp_load<uint64_t>(c, c.c_rs2s(), C::sext_xlen(c.x(c.c_rs1s()) + c.c_ld_imm()));
  return c.next(2);
}
