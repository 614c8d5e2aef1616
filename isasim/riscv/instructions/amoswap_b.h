// amoswap.b: memory = the low bits of rs2; rd = the old value, sign-extended
#pragma once

#include "riscv/instructions/helpers.h"
#include "riscv/instructions/atomic.h"

template <class C>
reg_t insn_amoswap_b(C& c) {
  return amo<uint8_t>(c, [](auto, auto src) { return src; });
}
