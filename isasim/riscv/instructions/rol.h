// rol: rd = rs1 rotated left by rs2 modulo XLEN
#pragma once

#include "riscv/instructions/helpers.h"
#include "riscv/instructions/bitmanip.h"

template <class C>
reg_t insn_rol(C& c) {
  return bitmanip_rr(
      c, [](reg_t a, reg_t b) { return rotr_xlen<C>(a, C::xlen - unsigned(b % C::xlen)); });
}
