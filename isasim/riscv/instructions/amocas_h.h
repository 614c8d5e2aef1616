// amocas.h: compare-and-swap of the halfword at rs1 (rd compared, rs2 stored); rd = the old
// halfword, sign-extended
#pragma once

#include "riscv/instructions/helpers.h"
#include "riscv/instructions/amo_cas.h"

template <class C>
reg_t insn_amocas_h(C& c) {
  return amo_cas<uint16_t>(c);
}
