// clmul: rd = the low XLEN bits of the carry-less product of rs1 and rs2
#pragma once

#include "riscv/instructions/helpers.h"
#include "riscv/instructions/bitmanip.h"

template <class C>
reg_t insn_clmul(C& c) {
  return bitmanip_rr(c, [](reg_t a, reg_t b) {
    reg_t lo, hi;
    clmul_xlen<C>(a, b, lo, hi);
    return lo;
  });
}
