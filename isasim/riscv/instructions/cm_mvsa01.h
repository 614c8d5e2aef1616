// cm.mvsa01: the first s-register = a0, then the second = a1; the same register twice
// is reserved
#pragma once

#include "riscv/instructions/helpers.h"
#include "riscv/instructions/zc.h"

template <class C>
reg_t insn_cm_mvsa01(C& c) {
  const unsigned r1 = c.insn.rvc_r1sc(), r2 = c.insn.rvc_r2sc();
  if (r1 == r2) c.illegal();
  c.set_x(insn_t::rvc_sreg(r1), c.x(10));
  c.set_x(insn_t::rvc_sreg(r2), c.x(11));
  return c.next(2);
}
