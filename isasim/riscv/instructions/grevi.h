// grevi: the row of rev8 (amount 56 at XLEN 64, 24 at XLEN 32; Zbb or Zbkb) and brev8
// (amount 7; Zbkb); the table admits no other amount
#pragma once

#include "riscv/instructions/helpers.h"
#include "riscv/instructions/bitmanip.h"

template <class C>
reg_t insn_grevi(C& c) {
  const unsigned sh = c.shamt();
  const bool rev8 = sh == (C::rv64 ? 56 : 24);  // else brev8 (the decode admits no other)
  if (rev8) {
    return bitmanip_r(c, [](reg_t a) -> reg_t {
      if constexpr (C::rv64) return __builtin_bswap64(a);
      return __builtin_bswap32(uint32_t(a));
    });
  }
  return bitmanip_r(c, [](reg_t a) { return brev8(a); });
}
