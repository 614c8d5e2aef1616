// hlv.hu: rd = the guest halfword, zero-extended at rs1
#pragma once

#include "riscv/instructions/helpers.h"
#include "riscv/instructions/hyper.h"

template <class C>
reg_t insn_hlv_hu(C& c) {
  return hyper_load<uint16_t>(c, false);
}
