// packw (XLEN 64): rs2's low halfword above rs1's, sign-extended from bit 31 (Zbkb, or
// Zbb with rs2 = x0: zext.h)
#pragma once

#include "riscv/instructions/helpers.h"
#include "riscv/instructions/bitmanip.h"

template <class C>
reg_t insn_packw(C& c) {
  c.require_rv64();
  return bitmanip_rr(
      c, [](reg_t a, reg_t b) { return C::sext32(((b & 0xffff) << 16) | (a & 0xffff)); });
}
