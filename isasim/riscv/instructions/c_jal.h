// c.jal: XLEN 32: c.jal, x1 = pc + 2 and jump.  XLEN 64: the same encoding is
// c.addiw, rd = sext32(rd + imm), rd = x0 reserved
#pragma once

#include "riscv/instructions/helpers.h"

template <class C>
reg_t insn_c_jal(C& c) {
  if constexpr (C::rv64) {
    if (c.c_rd() == 0) c.illegal();
    c.reg_ok(c.c_rd());
    c.set_x(c.c_rd(), C::sext32(c.x(c.c_rd()) + c.c_imm()));
    return c.next(2);
  } else {
    const reg_t target = c.jump_target(c.pc + c.c_j_imm());
    c.set_x(1, c.next(2));
    return target;
  }
}
