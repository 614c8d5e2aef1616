// sspush x5: pushes x5 on the shadow stack when it is enabled, else the may-be-operation
// mop.rr.7 it is encoded in
#pragma once

#include "riscv/instructions/helpers.h"

template <class C>
reg_t insn_sspush_x5(C& c) {
  if (shadow_stack_enabled(c.p)) {
    ss_push(c, 5);
    return c.next();
  }
  c.set_x(c.rd(), 0);
  return c.next();
}
