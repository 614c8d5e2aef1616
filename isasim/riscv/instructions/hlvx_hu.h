// hlvx.hu: rd = the guest halfword read with execute permission, zero-extended at rs1
#pragma once

#include "riscv/instructions/helpers.h"
#include "riscv/instructions/hyper.h"

template <class C>
reg_t insn_hlvx_hu(C& c) {
  return hyper_load<uint16_t>(c, true);
}
