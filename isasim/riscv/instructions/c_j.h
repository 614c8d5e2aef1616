// c.j: jump pc-relative
#pragma once

#include "riscv/instructions/helpers.h"

template <class C>
reg_t insn_c_j(C& c) {
  return c.jump_target(c.pc + c.c_j_imm());
}
