// hlv.bu: rd = the guest byte, zero-extended at rs1
#pragma once

#include "riscv/instructions/helpers.h"
#include "riscv/instructions/hyper.h"

template <class C>
reg_t insn_hlv_bu(C& c) {
  return hyper_load<uint8_t>(c, false);
}
