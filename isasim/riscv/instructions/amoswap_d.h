// amoswap.d: memory = rs2; rd = the old value
#pragma once

#include "riscv/instructions/helpers.h"
#include "riscv/instructions/atomic.h"

template <class C>
reg_t insn_amoswap_d(C& c) {
  c.require_rv64();
  return amo<uint64_t>(c, [](auto, auto src) { return src; });
}
