// bclri: rd = rs1 with bit i cleared, i = the 6-bit amount at XLEN 64, the amount modulo 32 at XLEN
// 32 (bit 25 ignored there)
#pragma once

#include "riscv/instructions/helpers.h"
#include "riscv/instructions/bitmanip.h"

template <class C>
reg_t insn_bclri(C& c) {
  const unsigned i = c.shamt() % C::xlen;
  return bitmanip_r(c, [i](reg_t a) { return a & ~(reg_t(1) << i); });
}
