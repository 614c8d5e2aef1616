// sha512sig1 (XLEN 64): the SHA-512 sigma1 of rs1
#pragma once

#include "riscv/instructions/helpers.h"
#include "riscv/instructions/crypto.h"

template <class C>
reg_t insn_sha512sig1(C& c) {
  c.require_rv64();
  return bitmanip_r(c, [](reg_t x) { return reg_t(sha512_sig1(x)); });
}
