// hlv.wu (XLEN 64): rd = the guest word, zero-extended at rs1
#pragma once

#include "riscv/instructions/helpers.h"
#include "riscv/instructions/hyper.h"

template <class C>
reg_t insn_hlv_wu(C& c) {
  c.require_rv64();
  return hyper_load<uint32_t>(c, false);
}
