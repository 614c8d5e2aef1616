// cm.push: the registers of the list stored below sp, highest number first, then sp
// lowered by the stack adjustment; a store fault leaves the earlier stores and sp
#pragma once

#include "riscv/instructions/helpers.h"
#include "riscv/instructions/zc.h"

template <class C>
reg_t insn_cm_push(C& c) {
  const unsigned rlist = zcmp_rlist(c);
  unsigned regs[13];
  const unsigned n = zcmp_regs(rlist, regs);
  const reg_t sp = c.x(2);
  reg_t addr = sp;
  for (unsigned i = 0; i < n; i++) {
    addr = C::sext_xlen(addr - C::xlen / 8);
    if constexpr (C::rv64)
      c.mmu()->template store<uint64_t>(addr, c.x(regs[i]));
    else
      c.mmu()->template store<uint32_t>(addr, uint32_t(c.x(regs[i])));
  }
  c.set_x(2, sp - zcmp_stack_adj(c));
  return c.next(2);
}
