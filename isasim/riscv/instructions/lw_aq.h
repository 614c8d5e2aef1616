// lw.aq: rd = the word, sign-extended at rs1 (a plain load)
#pragma once

#include "riscv/instructions/helpers.h"

template <class C>
reg_t insn_lw_aq(C& c) {
  c.uses(USE_RD | USE_RS1);
  load_into<int32_t>(c, c.rd(), c.x(c.rs1()));
  return c.next();
}
