// ssrdp: rd = ssp when the shadow stack is enabled, else the may-be-operation mop.r.28
// (rd = 0)
#pragma once

#include "riscv/instructions/helpers.h"

template <class C>
reg_t insn_ssrdp(C& c) {
  if (shadow_stack_enabled(c.p)) {
    c.uses(USE_RD);
    c.set_x(c.rd(), c.s.ssp->read());
    return c.next();
  }
  c.uses(USE_RD);
  c.set_x(c.rd(), 0);
  return c.next();
}
