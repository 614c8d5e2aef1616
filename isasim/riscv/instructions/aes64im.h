// aes64im (XLEN 64): InvMixColumns of each word of rs1
#pragma once

#include "riscv/instructions/helpers.h"
#include "riscv/instructions/crypto.h"

template <class C>
reg_t insn_aes64im(C& c) {
  c.require_rv64();
  return bitmanip_r(c, [](reg_t a) {
    return reg_t(aes_inv_mix_column(uint32_t(a))) |
           (reg_t(aes_inv_mix_column(uint32_t(a >> 32))) << 32);
  });
}
