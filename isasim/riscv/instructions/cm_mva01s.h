// cm.mva01s: a0 = the first s-register, then a1 = the second
#pragma once

#include "riscv/instructions/helpers.h"
#include "riscv/instructions/zc.h"

template <class C>
reg_t insn_cm_mva01s(C& c) {
  c.set_x(10, c.x(insn_t::rvc_sreg(c.insn.rvc_r1sc())));
  c.set_x(11, c.x(insn_t::rvc_sreg(c.insn.rvc_r2sc())));
  return c.next(2);
}
