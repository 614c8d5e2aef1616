// cbo.flush: checks and translates the block at rs1 and flushes it (CBCFE gate)
#pragma once

#include "riscv/instructions/helpers.h"
#include "riscv/instructions/envcfg_gate.h"

template <class C>
reg_t insn_cbo_flush(C& c) {
  envcfg_gate(c, ENVCFG_CBCFE);
  c.uses(USE_RS1);
  mmu_access::clean_inval(c.p, c.x(c.rs1()), true, true);
  return c.next();
}
