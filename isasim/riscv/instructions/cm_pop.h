// cm.pop: the registers of the list reloaded from the frame, then sp raised
#pragma once

#include "riscv/instructions/helpers.h"
#include "riscv/instructions/zc.h"

template <class C>
reg_t insn_cm_pop(C& c) {
  zcmp_pop(c);
  return c.next(2);
}
