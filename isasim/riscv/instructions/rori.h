// rori: rd = rs1 rotated right by shamt; XLEN 32 refuses an amount with bit 5 set
#pragma once

#include "riscv/instructions/helpers.h"
#include "riscv/instructions/bitmanip.h"

template <class C>
reg_t insn_rori(C& c) {
  if (!C::rv64 && (c.shamt() & 32)) c.illegal();
  const unsigned sh = c.shamt();
  return bitmanip_r(c, [sh](reg_t a) { return rotr_xlen<C>(a, sh); });
}
