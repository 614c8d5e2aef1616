// dret: leaves debug mode
#pragma once

#include "riscv/instructions/helpers.h"
#include "riscv/instructions/system.h"

template <class C>
reg_t insn_dret(C& c) {
  return dret(c);
}
