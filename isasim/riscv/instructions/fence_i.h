// fence.i: later fetches see earlier stores: the instruction cache and the REF's
// fetch tracker are emptied
#pragma once

#include "riscv/instructions/helpers.h"

template <class C>
reg_t insn_fence_i(C& c) {
  c.mmu()->flush_icache_on_fence_i();
  return c.next();
}
