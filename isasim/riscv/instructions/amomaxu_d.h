// amomaxu.d: memory = the unsigned maximum of old and rs2; rd = the old value, sign-extended
#pragma once

#include "riscv/instructions/helpers.h"
#include "riscv/instructions/atomic.h"

template <class C>
reg_t insn_amomaxu_d(C& c) {
  c.require_rv64();
  return amo<uint64_t>(c, [](auto old, auto src) { return old > src ? old : src; });
}
