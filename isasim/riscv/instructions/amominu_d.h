// amominu.d: memory = the unsigned minimum of old and rs2; rd = the old value, sign-extended
#pragma once

#include "riscv/instructions/helpers.h"
#include "riscv/instructions/atomic.h"

template <class C>
reg_t insn_amominu_d(C& c) {
  c.require_rv64();
  return amo<uint64_t>(c, [](auto old, auto src) { return old < src ? old : src; });
}
