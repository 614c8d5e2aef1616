// sh3add: rd = (rs1 << 3) + rs2
#pragma once

#include "riscv/instructions/helpers.h"
#include "riscv/instructions/bitmanip.h"

template <class C>
reg_t insn_sh3add(C& c) {
  // For example, rs1 = 2 and rs2 = 1 give (2 << 3) + 1 = 17.
  return bitmanip_rr(c, [](reg_t a, reg_t b) { return (a << 3) + b; });
}
