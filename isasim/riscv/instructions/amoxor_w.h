// amoxor.w: memory = old ^ rs2; rd = the old value, sign-extended
#pragma once

#include "riscv/instructions/helpers.h"
#include "riscv/instructions/atomic.h"

template <class C>
reg_t insn_amoxor_w(C& c) {
  return amo<uint32_t>(c, [](auto old, auto src) { return old ^ src; });
}
