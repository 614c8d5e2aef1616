// ror: rd = rs1 rotated right by rs2 modulo XLEN
#pragma once

#include "riscv/instructions/helpers.h"
#include "riscv/instructions/bitmanip.h"

template <class C>
reg_t insn_ror(C& c) {
  return bitmanip_rr(c, [](reg_t a, reg_t b) { return rotr_xlen<C>(a, unsigned(b % C::xlen)); });
}
