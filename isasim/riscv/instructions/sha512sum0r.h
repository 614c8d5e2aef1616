// sha512sum0r (XLEN 32): one half of Sigma0 (rs1 that half, rs2 the other) of SHA-512,
// sign-extended
#pragma once

#include "riscv/instructions/helpers.h"
#include "riscv/instructions/crypto.h"

template <class C>
reg_t insn_sha512sum0r(C& c) {
  if constexpr (C::rv64) c.illegal();
  return bitmanip_rr(c, [](reg_t ra, reg_t rb) {
    const uint32_t a = uint32_t(ra), b = uint32_t(rb);
    return C::sext32((a << 25) ^ (a << 30) ^ (a >> 28) ^ (b >> 7) ^ (b >> 2) ^ (b << 4));
  });
}
