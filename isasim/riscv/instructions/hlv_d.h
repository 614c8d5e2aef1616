// hlv.d (XLEN 64): rd = the guest doubleword at rs1
#pragma once

#include "riscv/instructions/helpers.h"
#include "riscv/instructions/hyper.h"

template <class C>
reg_t insn_hlv_d(C& c) {
  c.require_rv64();
  return hyper_load<int64_t>(c, false);
}
