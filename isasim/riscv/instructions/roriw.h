// roriw (XLEN 64): rd = rs1's low word rotated right by the 5-bit amount, sign-extended
#pragma once

#include "riscv/instructions/helpers.h"
#include "riscv/instructions/bitmanip.h"

template <class C>
reg_t insn_roriw(C& c) {
  c.require_rv64();
  const unsigned sh = c.shamt() & 31;
  return bitmanip_r(c, [sh](reg_t a) { return C::sext32(rotr32(uint32_t(a), sh)); });
}
