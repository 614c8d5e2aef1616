// cm.popretz: cm.pop, a0 = 0, then return to the loaded ra (bit 0 cleared)
#pragma once

#include "riscv/instructions/helpers.h"
#include "riscv/instructions/zc.h"

template <class C>
reg_t insn_cm_popretz(C& c) {
  zcmp_pop(c);
  const reg_t target = c.jump_target(c.x(1) & ~reg_t(1));
  c.set_x(10, 0);
  return target;
}
