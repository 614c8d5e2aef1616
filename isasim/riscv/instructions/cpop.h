// cpop: rd = the set bits of rs1
#pragma once

#include "riscv/instructions/helpers.h"
#include "riscv/instructions/bitmanip.h"

template <class C>
reg_t insn_cpop(C& c) {
  return bitmanip_r(c, [](reg_t a) -> reg_t { return __builtin_popcountll(C::zext_xlen(a)); });
}
