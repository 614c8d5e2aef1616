// sh3add.uw (XLEN 64): rd = (the zero-extended low word of rs1 << 3) + rs2
#pragma once

#include "riscv/instructions/helpers.h"
#include "riscv/instructions/bitmanip.h"

template <class C>
reg_t insn_sh3add_uw(C& c) {
  c.require_rv64();
  return bitmanip_rr(c, [](reg_t a, reg_t b) { return ((a & 0xffffffff) << 3) + b; });
}
