// cm.mvsa01: the first s-register = a0, then the second = a1; the same register twice
// is reserved
#pragma once

#include "riscv/instructions/helpers.h"
#include "riscv/instructions/zc.h"

template <class C>
reg_t insn_cm_mvsa01(C& c) {
  c.require_ext(EXT_ZCMP);
  const unsigned r1 = unsigned(c.b >> 7) & 7, r2 = unsigned(c.b >> 2) & 7;
  if (r1 == r2) c.illegal();
  c.set_x(zcmp_sreg(r1), c.x(10));
  c.set_x(zcmp_sreg(r2), c.x(11));
  return c.next(2);
}
