// amomin.d: memory = the signed minimum of old and rs2; rd = the old value, sign-extended
#pragma once

#include "riscv/instructions/helpers.h"
#include "riscv/instructions/atomic.h"

template <class C>
reg_t insn_amomin_d(C& c) {
  c.require_rv64();
  return amo<uint64_t>(c, [](auto old, auto src) {
    using S = int64_t;
    return S(old) < S(src) ? old : src;
  });
}
