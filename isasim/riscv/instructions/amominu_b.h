// amominu.b: memory = the unsigned minimum of old and rs2; rd = the old value, sign-extended
#pragma once

#include "riscv/instructions/helpers.h"
#include "riscv/instructions/atomic.h"

template <class C>
reg_t insn_amominu_b(C& c) {
  return amo<uint8_t>(c, [](auto old, auto src) { return old < src ? old : src; });
}
