// aes32esi (XLEN 32): the AES final-round encryption step on byte bs of rs2, XORed into rs1
#pragma once

#include "riscv/instructions/helpers.h"
#include "riscv/instructions/crypto.h"

template <class C>
reg_t insn_aes32esi(C& c) {
  if constexpr (C::rv64) c.illegal();
  const unsigned bs = crypto_bs(c);
  return bitmanip_rr(c, [bs](reg_t a, reg_t b) {
    return reg_t(aes32_step<true, false>(uint32_t(a), uint32_t(b), bs));
  });
}
