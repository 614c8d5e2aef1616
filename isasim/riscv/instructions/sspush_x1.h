// sspush x1: pushes x1 on the shadow stack when it is enabled, else the may-be-operation
// mop.rr.7 it is encoded in
#pragma once

#include "riscv/instructions/helpers.h"

template <class C>
reg_t insn_sspush_x1(C& c) {
  if (shadow_stack_enabled(c.p)) {
    ss_push(c, 1);
    return c.next();
  }
  c.set_x(c.rd(), 0);
  return c.next();
}
