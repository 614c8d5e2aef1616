// sha512sig0l (XLEN 32): the low half of sigma0 (rs1 low, rs2 high) of SHA-512, sign-extended
#pragma once

#include "riscv/instructions/helpers.h"
#include "riscv/instructions/crypto.h"

template <class C>
reg_t insn_sha512sig0l(C& c) {
  if constexpr (C::rv64) c.illegal();
  return bitmanip_rr(c, [](reg_t ra, reg_t rb) {
    const uint32_t a = uint32_t(ra), b = uint32_t(rb);
    return C::sext32((a >> 1) ^ (a >> 7) ^ (a >> 8) ^ (b << 31) ^ (b << 25) ^ (b << 24));
  });
}
