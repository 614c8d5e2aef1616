// aes64esm (XLEN 64): ShiftRows, SubBytes and MixColumns of the state rs2 : rs1, low half
#pragma once

#include "riscv/instructions/helpers.h"
#include "riscv/instructions/crypto.h"

template <class C>
reg_t insn_aes64esm(C& c) {
  c.require_rv64();
  return bitmanip_rr(c, [](reg_t a, reg_t b) { return reg_t(aes64_round<true, true>(a, b)); });
}
