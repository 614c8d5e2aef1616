// c.sspush x1: pushes x1 on the shadow stack when it is enabled, else nothing
#pragma once

#include "riscv/instructions/helpers.h"

template <class C>
reg_t insn_c_sspush_x1(C& c) {
  if (shadow_stack_enabled(c.p)) ss_push(c, 1);
  return c.next(2);
}
