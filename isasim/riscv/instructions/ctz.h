// ctz: rd = the trailing zero bits of rs1 (XLEN for 0)
#pragma once

#include "riscv/instructions/helpers.h"
#include "riscv/instructions/bitmanip.h"

template <class C>
reg_t insn_ctz(C& c) {
  return bitmanip_r(c, [](reg_t a) -> reg_t {
    if constexpr (C::rv64) return a ? __builtin_ctzll(a) : 64;
    return uint32_t(a) ? __builtin_ctz(uint32_t(a)) : 32;
  });
}
