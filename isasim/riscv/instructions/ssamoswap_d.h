// ssamoswap.d (XLEN 64): swaps rs2 with the shadow-stack doubleword at rs1 (SSE gate); rd =
// the old doubleword
#pragma once

#include "riscv/instructions/helpers.h"
#include "riscv/instructions/envcfg_gate.h"

template <class C>
reg_t insn_ssamoswap_d(C& c) {
  c.require_rv64();
  envcfg_gate(c, ENVCFG_SSE);
  c.uses(USE_RD | USE_RS1 | USE_RS2);
  c.set_x(c.rd(), mmu_access::ssamoswap<uint64_t>(c.p, c.x(c.rs1()), c.x(c.rs2())));
  return c.next();
}
