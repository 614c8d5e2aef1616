// aes64ks2 (XLEN 64): w0 = rs1's high word ^ rs2's low word, w1 = w0 ^ rs2's high word;
// rd = w1 : w0
#pragma once

#include "riscv/instructions/helpers.h"
#include "riscv/instructions/crypto.h"

template <class C>
reg_t insn_aes64ks2(C& c) {
  c.require_rv64();
  return bitmanip_rr(c, [](reg_t a, reg_t b) {
    const uint32_t w0 = uint32_t(a >> 32) ^ uint32_t(b);
    const uint32_t w1 = w0 ^ uint32_t(b >> 32);
    return (reg_t(w1) << 32) | w0;
  });
}
