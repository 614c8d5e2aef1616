// amocas.d: XLEN 64: compare-and-swap of the doubleword at rs1; XLEN 32: the same with
// the register pairs rd, rd + 1 and rs2, rs2 + 1
#pragma once

#include "riscv/instructions/helpers.h"
#include "riscv/instructions/amo_cas.h"

template <class C>
reg_t insn_amocas_d(C& c) {
  if constexpr (C::rv64)
    return amo_cas<uint64_t>(c);
  else
    return amo_cas_pair(c);
}
