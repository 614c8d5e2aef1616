// sha256sum0: the SHA-256 Sigma0 of rs1's low word, sign-extended
#pragma once

#include "riscv/instructions/helpers.h"
#include "riscv/instructions/crypto.h"

template <class C>
reg_t insn_sha256sum0(C& c) {
  return bitmanip_r(c, [](reg_t a) {
    const uint32_t x = uint32_t(a);
    return C::sext32(sha256_sum0(x));
  });
}
