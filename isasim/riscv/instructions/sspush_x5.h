// sspush x5: pushes x5 on the shadow stack when it is enabled, else the may-be-operation
// mop.rr.7 it is encoded in
#pragma once

#include "riscv/instructions/helpers.h"

template <class C>
reg_t insn_sspush_x5(C& c) {
  return ss_or_mop(c, [&] { ss_push(c, 5); });
}
