// slli.uw (XLEN 64): rd = the zero-extended low word of rs1 << shamt (0-63)
#pragma once

#include "riscv/instructions/helpers.h"
#include "riscv/instructions/bitmanip.h"

template <class C>
reg_t insn_slli_uw(C& c) {
  c.require_rv64();
  const unsigned sh = c.shamt();
  return bitmanip_r(c, [sh](reg_t a) { return (a & 0xffffffff) << sh; });
}
