// rolw (XLEN 64): rd = rs1's low word rotated left by rs2 modulo 32, sign-extended
#pragma once

#include "riscv/instructions/helpers.h"
#include "riscv/instructions/bitmanip.h"

template <class C>
reg_t insn_rolw(C& c) {
  c.require_rv64();
  return bitmanip_rr(
      c, [](reg_t a, reg_t b) { return C::sext32(rotr32(uint32_t(a), 32 - unsigned(b % 32))); });
}
