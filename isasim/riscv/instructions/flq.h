// flq: f[rd] = the 16 bytes at x[rs1] + offset (two 8-byte loads, 16-byte aligned unless misaligned
// accesses are allowed)
#pragma once

#include "riscv/instructions/fp_frame.h"

template <class C>
reg_t insn_flq(C& c) {
  fp_begin(c);
  const reg_t addr = fp_load_addr(c);
  const mmu_access::u128_t v = mmu_access::load_float128(c.p, addr);
  fp_set_f(c, c.rd(), float128_t{{v.lo, v.hi}});
  return c.next();
}
