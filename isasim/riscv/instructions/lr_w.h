// lr.w: rd = the value at rs1, taking the reservation of its physical address
#pragma once

#include "riscv/instructions/helpers.h"
#include "riscv/instructions/atomic.h"

template <class C>
reg_t insn_lr_w(C& c) {
  c.uses(USE_RD | USE_RS1);
  c.set_x(c.rd(), reg_t(sreg_t(load_reserved<int32_t>(c.p, c.x(c.rs1())))));
  return c.next();
}
