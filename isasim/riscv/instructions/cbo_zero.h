// cbo.zero: zeroes the block at rs1 byte by byte (CBZE gate)
#pragma once

#include "riscv/instructions/helpers.h"
#include "riscv/instructions/envcfg_gate.h"

template <class C>
reg_t insn_cbo_zero(C& c) {
  envcfg_gate(c, ENVCFG_CBZE);
  c.uses(USE_RS1);
  mmu_access::cbo_zero(c.p, c.x(c.rs1()));
  return c.next();
}
