// mret: returns from a machine-mode trap
#pragma once

#include "riscv/instructions/helpers.h"
#include "riscv/instructions/system.h"

template <class C>
reg_t insn_mret(C& c) {
  return mret(c);
}
