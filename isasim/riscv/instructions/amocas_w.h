// amocas.w: stores rs2's low word at rs1 when the word there equals rd's low word; rd =
// the old word, sign-extended
#pragma once

#include "riscv/instructions/helpers.h"
#include "riscv/instructions/amo_cas.h"

template <class C>
reg_t insn_amocas_w(C& c) {
  return amo_cas<uint32_t>(c);
}
