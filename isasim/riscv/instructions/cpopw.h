// cpopw (XLEN 64): rd = the set bits of rs1's low word
#pragma once

#include "riscv/instructions/helpers.h"
#include "riscv/instructions/bitmanip.h"

template <class C>
reg_t insn_cpopw(C& c) {
  c.require_rv64();
  return bitmanip_r(c, [](reg_t a) -> reg_t { return __builtin_popcount(uint32_t(a)); });
}
