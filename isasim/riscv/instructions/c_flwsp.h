// c.flwsp: fd = the word at x2 + offset, NaN-boxed; FS dirty
#pragma once

#include "riscv/instructions/helpers.h"
#include "riscv/instructions/fp_access.h"

template <class C>
reg_t insn_c_flwsp(C& c) {
  fp_load<uint32_t>(c, c.c_rd(), C::sext_xlen(c.x(2) + c.c_lwsp_imm()));
  return c.next(2);
}
