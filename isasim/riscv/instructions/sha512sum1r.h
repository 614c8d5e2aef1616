// sha512sum1r (XLEN 32): one half of Sigma1 (rs1 that half, rs2 the other) of SHA-512,
// sign-extended
#pragma once

#include "riscv/instructions/helpers.h"
#include "riscv/instructions/crypto.h"

template <class C>
reg_t insn_sha512sum1r(C& c) {
  if constexpr (C::rv64) c.illegal();
  return bitmanip_rr(c, [](reg_t ra, reg_t rb) {
    const uint32_t a = uint32_t(ra), b = uint32_t(rb);
    return C::sext32((a << 23) ^ (a >> 14) ^ (a >> 18) ^ (b >> 9) ^ (b << 18) ^ (b << 14));
  });
}
