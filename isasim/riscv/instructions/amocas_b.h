// amocas.b: compare-and-swap of the byte at rs1 (rd compared, rs2 stored); rd = the old
// byte, sign-extended
#pragma once

#include "riscv/instructions/helpers.h"
#include "riscv/instructions/amo_cas.h"

template <class C>
reg_t insn_amocas_b(C& c) {
  return amo_cas<uint8_t>(c);
}
