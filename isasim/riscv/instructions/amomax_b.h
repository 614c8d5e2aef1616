// amomax.b: memory = the signed maximum of old and rs2; rd = the old value, sign-extended
#pragma once

#include "riscv/instructions/helpers.h"
#include "riscv/instructions/atomic.h"

template <class C>
reg_t insn_amomax_b(C& c) {
  return amo<uint8_t>(c, [](auto old, auto src) {
    using S = int8_t;
    return S(old) > S(src) ? old : src;
  });
}
