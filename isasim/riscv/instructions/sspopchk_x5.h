// sspopchk x5: pops the shadow stack and checks the value against x5 when the shadow stack
// is enabled, else the may-be-operation mop.r.28 it is encoded in
#pragma once

#include "riscv/instructions/helpers.h"

template <class C>
reg_t insn_sspopchk_x5(C& c) {
  return ss_or_mop(c, [&] { ss_pop_check(c, 5); });
}
