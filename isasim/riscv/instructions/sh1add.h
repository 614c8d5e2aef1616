// sh1add: rd = (rs1 << 1) + rs2
#pragma once

#include "riscv/instructions/helpers.h"
#include "riscv/instructions/bitmanip.h"

template <class C>
reg_t insn_sh1add(C& c) {
  // For example, rs1 = 5 and rs2 = 3 give (5 << 1) + 3 = 13.
  return bitmanip_rr(c, [](reg_t a, reg_t b) { return (a << 1) + b; });
}
