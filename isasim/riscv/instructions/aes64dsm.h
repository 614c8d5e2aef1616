// aes64dsm (XLEN 64): InvShiftRows, InvSubBytes and InvMixColumns of the state rs2 : rs1, low half
#pragma once

#include "riscv/instructions/helpers.h"
#include "riscv/instructions/crypto.h"

template <class C>
reg_t insn_aes64dsm(C& c) {
  c.require_rv64();
  return bitmanip_rr(c, [](reg_t a, reg_t b) { return reg_t(aes64_round<false, true>(a, b)); });
}
