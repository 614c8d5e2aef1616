// hsv.d (XLEN 64): the low doubleword of rs2 to the guest address rs1
#pragma once

#include "riscv/instructions/helpers.h"
#include "riscv/instructions/hyper.h"

template <class C>
reg_t insn_hsv_d(C& c) {
  c.require_rv64();
  return hyper_store<uint64_t>(c);
}
