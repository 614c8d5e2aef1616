// sha512sig0h (XLEN 32): the high half of sigma0 (rs1 high, rs2 low) of SHA-512, sign-extended
#pragma once

#include "riscv/instructions/helpers.h"
#include "riscv/instructions/crypto.h"

template <class C>
reg_t insn_sha512sig0h(C& c) {
  if constexpr (C::rv64) c.illegal();
  return bitmanip_rr(c, [](reg_t ra, reg_t rb) {
    const uint32_t a = uint32_t(ra), b = uint32_t(rb);
    return C::sext32((a >> 1) ^ (a >> 7) ^ (a >> 8) ^ (b << 31) ^ (b << 24));
  });
}
