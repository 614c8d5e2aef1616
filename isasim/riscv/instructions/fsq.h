// fsq: the f[rs2] image stored at x[rs1] + offset (two 8-byte stores, low half first)
#pragma once

#include "riscv/instructions/fp_frame.h"

template <class C>
reg_t insn_fsq(C& c) {
  fp_begin(c);
  const reg_t addr = fp_store_addr(c);
  const float128_t& v = c.s.fpr[c.rs2()];
  mmu_access::store_float128(c.p, addr, mmu_access::u128_t{v.v[0], v.v[1]});
  return c.next();
}
