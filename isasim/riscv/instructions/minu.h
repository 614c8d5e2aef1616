// minu: rd = the unsigned minimum of rs1 and rs2 as the registers hold them
#pragma once

#include "riscv/instructions/helpers.h"
#include "riscv/instructions/bitmanip.h"

template <class C>
reg_t insn_minu(C& c) {
  return bitmanip_rr(c, [](reg_t a, reg_t b) { return a < b ? a : b; });
}
