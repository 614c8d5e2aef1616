// bext: rd = bit i of rs1, i = rs2 modulo XLEN
#pragma once

#include "riscv/instructions/helpers.h"
#include "riscv/instructions/bitmanip.h"

template <class C>
reg_t insn_bext(C& c) {
  return bitmanip_rr(c, [](reg_t a, reg_t b) {
    const unsigned i = unsigned(b % C::xlen);
    return (C::zext_xlen(a) >> i) & 1;
  });
}
