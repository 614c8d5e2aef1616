// c.flw: fd' = the word at rs1' + offset, NaN-boxed; FS dirty
#pragma once

#include "riscv/instructions/helpers.h"
#include "riscv/instructions/fp_access.h"

template <class C>
reg_t insn_c_flw(C& c) {
  fp_load<uint32_t>(c, c.c_rs2s(), C::sext_xlen(c.x(c.c_rs1s()) + c.c_lw_imm()));
  return c.next(2);
}
