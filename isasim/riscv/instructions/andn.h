// andn: rd = rs1 & ~rs2 (rs1, rs2)
#pragma once

#include "riscv/instructions/helpers.h"
#include "riscv/instructions/bitmanip.h"

template <class C>
reg_t insn_andn(C& c) {
  return bitmanip_rr(c, [](reg_t a, reg_t b) { return a & ~b; });
}
