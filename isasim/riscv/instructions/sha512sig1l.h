// sha512sig1l (XLEN 32): the low half of sigma1 (rs1 low, rs2 high) of SHA-512, sign-extended
#pragma once

#include "riscv/instructions/helpers.h"
#include "riscv/instructions/crypto.h"

template <class C>
reg_t insn_sha512sig1l(C& c) {
  if constexpr (C::rv64) c.illegal();
  return bitmanip_rr(c, [](reg_t ra, reg_t rb) {
    const uint32_t a = uint32_t(ra), b = uint32_t(rb);
    return C::sext32((a << 3) ^ (a >> 6) ^ (a >> 19) ^ (b >> 29) ^ (b << 26) ^ (b << 13));
  });
}
