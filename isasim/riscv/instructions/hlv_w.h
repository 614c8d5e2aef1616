// hlv.w: rd = the guest word, sign-extended at rs1
#pragma once

#include "riscv/instructions/helpers.h"
#include "riscv/instructions/hyper.h"

template <class C>
reg_t insn_hlv_w(C& c) {
  return hyper_load<int32_t>(c, false);
}
