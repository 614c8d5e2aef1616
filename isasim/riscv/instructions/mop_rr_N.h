// mop.rr.N (every N): rd = 0
#pragma once

#include "riscv/instructions/helpers.h"

template <class C>
reg_t insn_mop_rr_N(C& c) {
  c.uses(USE_RD);
  c.set_x(c.rd(), 0);
  return c.next();
}
