// clmulr: rd = bits 2 XLEN - 2 to XLEN - 1 of the carry-less product (Zbc only)
#pragma once

#include "riscv/instructions/helpers.h"
#include "riscv/instructions/bitmanip.h"

template <class C>
reg_t insn_clmulr(C& c) {
  return bitmanip_rr(c, [](reg_t a, reg_t b) {
    reg_t lo, hi;
    clmul_xlen<C>(a, b, lo, hi);
    return (hi << 1) | (C::zext_xlen(lo) >> (C::xlen - 1));
  });
}
