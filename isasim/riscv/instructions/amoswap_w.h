// amoswap.w: memory = rs2; rd = the old value, sign-extended
#pragma once

#include "riscv/instructions/helpers.h"
#include "riscv/instructions/atomic.h"

template <class C>
reg_t insn_amoswap_w(C& c) {
  return amo<uint32_t>(c, [](auto, auto src) { return src; });
}
