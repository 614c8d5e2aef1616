// pack: XLEN 64: rs2's low word above rs1's low word (Zbkb); XLEN 32: rs2's low halfword
// above rs1's (Zbkb, or Zbb with rs2 = x0: zext.h)
#pragma once

#include "riscv/instructions/helpers.h"
#include "riscv/instructions/bitmanip.h"

template <class C>
reg_t insn_pack(C& c) {
  return bitmanip_rr(c, [](reg_t a, reg_t b) -> reg_t {
    if constexpr (C::rv64) return (b << 32) | (a & 0xffffffff);
    return ((b & 0xffff) << 16) | (a & 0xffff);
  });
}
