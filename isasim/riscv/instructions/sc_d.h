// sc.d: stores rs2 at rs1 when the reservation holds; rd = 0 on success, 1 on
// failure.  In the E builds rd is checked only after the store
#pragma once

#include "riscv/instructions/helpers.h"
#include "riscv/instructions/atomic.h"

template <class C>
reg_t insn_sc_d(C& c) {
  c.require_rv64();
  c.uses(USE_RS1 | USE_RS2);
  const bool ok =
      mmu_access::store_conditional<uint64_t>(c.p, c.x(c.rs1()), uint64_t(c.x(c.rs2())));
  c.set_x(c.rd(), ok ? 0 : 1);
  return c.next();
}
