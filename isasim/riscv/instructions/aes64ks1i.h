// aes64ks1i (XLEN 64): the key-schedule word of round rnum (0-10) from rs1's high word, in
// both halves of rd; rnum 11 to 15 are refused
#pragma once

#include "riscv/instructions/helpers.h"
#include "riscv/instructions/crypto.h"

template <class C>
reg_t insn_aes64ks1i(C& c) {
  c.require_rv64();
  const unsigned rnum = c.insn.rcon();
  if (rnum > 10) c.illegal();
  return bitmanip_r(c, [rnum](reg_t a) {
    uint32_t w = uint32_t(a >> 32);
    if (rnum != 10) w = rotr32(w, 8);
    uint32_t s = 0;
    for (unsigned i = 0; i < 4; i++) s |= uint32_t(AES_ENC_SBOX[(w >> (8 * i)) & 0xff]) << (8 * i);
    if (rnum != 10) s ^= AES_RCON[rnum];
    return (reg_t(s) << 32) | s;
  });
}
