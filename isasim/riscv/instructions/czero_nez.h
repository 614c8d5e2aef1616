// czero.nez: rd = 0 when rs2 is non-zero, else rs1
#pragma once

#include "riscv/instructions/helpers.h"
#include "riscv/instructions/bitmanip.h"

template <class C>
reg_t insn_czero_nez(C& c) {
  return bitmanip_rr(c, [](reg_t a, reg_t b) { return b != 0 ? 0 : a; });
}
