// bset: rd = rs1 with bit i set, i = rs2 modulo XLEN
#pragma once

#include "riscv/instructions/helpers.h"
#include "riscv/instructions/bitmanip.h"

template <class C>
reg_t insn_bset(C& c) {
  return bitmanip_rr(c, [](reg_t a, reg_t b) {
    const unsigned i = unsigned(b % C::xlen);
    return a | (reg_t(1) << i);
  });
}
