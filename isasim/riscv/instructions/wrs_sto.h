// wrs.sto: waits for nothing
#pragma once

#include "riscv/instructions/helpers.h"

template <class C>
reg_t insn_wrs_sto(C& c) {
  return c.next();
}
