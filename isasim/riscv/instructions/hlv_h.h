// hlv.h: rd = the guest halfword, sign-extended at rs1
#pragma once

#include "riscv/instructions/helpers.h"
#include "riscv/instructions/hyper.h"

template <class C>
reg_t insn_hlv_h(C& c) {
  return hyper_load<int16_t>(c, false);
}
