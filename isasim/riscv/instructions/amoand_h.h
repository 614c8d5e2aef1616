// amoand.h: memory = old AND rs2; rd = the old value, sign-extended
#pragma once

#include "riscv/instructions/helpers.h"
#include "riscv/instructions/atomic.h"

template <class C>
reg_t insn_amoand_h(C& c) {
  return amo<uint16_t>(c, [](auto old, auto src) { return old & src; });
}
