// clmulh: rd = bits 2 XLEN - 1 to XLEN of the carry-less product
#pragma once

#include "riscv/instructions/helpers.h"
#include "riscv/instructions/bitmanip.h"

template <class C>
reg_t insn_clmulh(C& c) {
  return bitmanip_rr(c, [](reg_t a, reg_t b) {
    reg_t lo, hi;
    clmul_xlen<C>(a, b, lo, hi);
    return hi;
  });
}
