// xperm4: each nibble of rs2 selects a nibble of rs1 (0 past the register)
#pragma once

#include "riscv/instructions/helpers.h"
#include "riscv/instructions/bitmanip.h"

template <class C>
reg_t insn_xperm4(C& c) {
  return bitmanip_rr(c, [](reg_t a, reg_t b) { return xperm_xlen<C, 4>(a, b); });
}
