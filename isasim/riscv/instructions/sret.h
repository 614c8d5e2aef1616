// sret: returns from a supervisor-mode trap
#pragma once

#include "riscv/instructions/helpers.h"
#include "riscv/instructions/system.h"

template <class C>
reg_t insn_sret(C& c) {
  return sret(c);
}
