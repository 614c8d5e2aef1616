// ld.aq (XLEN 64): rd = the doubleword at rs1 (a plain load)
#pragma once

#include "riscv/instructions/helpers.h"

template <class C>
reg_t insn_ld_aq(C& c) {
  c.require_rv64();
  c.uses(USE_RD | USE_RS1);
  load_into<int64_t>(c, c.rd(), c.x(c.rs1()));
  return c.next();
}
