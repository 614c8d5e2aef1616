// hlvx.wu: rd = the guest word read with execute permission, zero-extended at rs1
#pragma once

#include "riscv/instructions/helpers.h"
#include "riscv/instructions/hyper.h"

template <class C>
reg_t insn_hlvx_wu(C& c) {
  return hyper_load<uint32_t>(c, true);
}
