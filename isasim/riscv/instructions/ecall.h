// ecall: the environment call of the current mode; no trap value
#pragma once

#include "riscv/instructions/helpers.h"
#include "riscv/instructions/system.h"

template <class C>
reg_t insn_ecall(C& c) {
  throw_ecall(c);
}
