// sm4ed: the SM4 encryption step on byte bs of rs2, XORed into rs1's low word, sign-extended
#pragma once

#include "riscv/instructions/helpers.h"
#include "riscv/instructions/crypto.h"

template <class C>
reg_t insn_sm4ed(C& c) {
  const unsigned bs = crypto_bs(c);
  return bitmanip_rr(c, [bs](reg_t a, reg_t b) {
    return C::sext32(sm4_step<true>(uint32_t(a), uint32_t(b), bs));
  });
}
