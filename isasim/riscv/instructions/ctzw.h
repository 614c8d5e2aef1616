// ctzw (XLEN 64): rd = the trailing zero bits of rs1's low word (32 for 0)
#pragma once

#include "riscv/instructions/helpers.h"
#include "riscv/instructions/bitmanip.h"

template <class C>
reg_t insn_ctzw(C& c) {
  c.require_rv64();
  return bitmanip_r(c,
                    [](reg_t a) -> reg_t { return uint32_t(a) ? __builtin_ctz(uint32_t(a)) : 32; });
}
