// hlv.b: rd = the guest byte, sign-extended at rs1
#pragma once

#include "riscv/instructions/helpers.h"
#include "riscv/instructions/hyper.h"

template <class C>
reg_t insn_hlv_b(C& c) {
  return hyper_load<int8_t>(c, false);
}
