// sext.b: rd = rs1's low byte, sign-extended
#pragma once

#include "riscv/instructions/helpers.h"
#include "riscv/instructions/bitmanip.h"

template <class C>
reg_t insn_sext_b(C& c) {
  return bitmanip_r(c, [](reg_t a) { return reg_t(sreg_t(int8_t(a))); });
}
