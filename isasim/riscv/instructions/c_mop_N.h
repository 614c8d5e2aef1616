// c.mop.N (every N): nothing
#pragma once

#include "riscv/instructions/helpers.h"

template <class C>
reg_t insn_c_mop_N(C& c) {
  return c.next(2);
}
