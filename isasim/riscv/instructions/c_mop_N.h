// c.mop.N (every N): nothing
#pragma once

#include "riscv/instructions/helpers.h"

template <class C>
reg_t insn_c_mop_N(C& c) {
  c.require(c.has(EXT_ZCA) && c.has(EXT_ZCMOP));
  return c.next(2);
}
