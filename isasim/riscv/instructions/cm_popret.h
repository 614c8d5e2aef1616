// cm.popret: cm.pop, then return to the loaded ra (bit 0 cleared)
#pragma once

#include "riscv/instructions/helpers.h"
#include "riscv/instructions/zc.h"

template <class C>
reg_t insn_cm_popret(C& c) {
  zcmp_pop(c);
  return c.jump_target(c.x(1) & ~reg_t(1));
}
