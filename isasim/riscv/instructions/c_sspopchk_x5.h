// c.sspopchk x5: pops and checks against x5 when the shadow stack is enabled, else
// nothing
#pragma once

#include "riscv/instructions/helpers.h"

template <class C>
reg_t insn_c_sspopchk_x5(C& c) {
  if (shadow_stack_enabled(c.p)) ss_pop_check(c, 5);
  return c.next(2);
}
