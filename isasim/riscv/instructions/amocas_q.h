// amocas.q (XLEN 64): compare-and-swap of the 16 bytes at rs1 with the register pairs rd,
// rd + 1 and rs2, rs2 + 1
#pragma once

#include "riscv/instructions/helpers.h"
#include "riscv/instructions/amo_cas.h"

template <class C>
reg_t insn_amocas_q(C& c) {
  c.require_rv64();
  return amo_cas_pair(c);
}
