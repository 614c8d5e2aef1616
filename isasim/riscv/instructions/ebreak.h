// ebreak: debug mode when dcsr says so for the current mode, else a breakpoint
// with the pc as trap value
#pragma once

#include "riscv/instructions/helpers.h"
#include "riscv/instructions/system.h"

template <class C>
reg_t insn_ebreak(C& c) {
  ebreak(c);
}
