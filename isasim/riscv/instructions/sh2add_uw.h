// sh2add.uw (XLEN 64): rd = (the zero-extended low word of rs1 << 2) + rs2
#pragma once

#include "riscv/instructions/helpers.h"
#include "riscv/instructions/bitmanip.h"

template <class C>
reg_t insn_sh2add_uw(C& c) {
  c.require_rv64();
  return bitmanip_rr(c, [](reg_t a, reg_t b) { return ((a & 0xffffffff) << 2) + b; });
}
