// cm.mva01s: a0 = the first s-register, then a1 = the second
#pragma once

#include "riscv/instructions/helpers.h"
#include "riscv/instructions/zc.h"

template <class C>
reg_t insn_cm_mva01s(C& c) {
  c.require_ext(EXT_ZCMP);
  c.set_x(10, c.x(zcmp_sreg(unsigned(c.b >> 7) & 7)));
  c.set_x(11, c.x(zcmp_sreg(unsigned(c.b >> 2) & 7)));
  return c.next(2);
}
