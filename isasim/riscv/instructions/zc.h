// What the code-size instructions share: the push/pop register list
// and stack adjustment, the s-register numbering of the moves, and the
// table jump's read of its table.
#pragma once

#include <cstring>

#include "riscv/csrs.h"
#include "riscv/instructions/insn_ctx.h"

// The register list, checked: 0 to 3 are reserved, and a hart with E has
// no list beyond {ra, s0, s1}.  Call it before zcmp_stack_adj, which gives
// the reserved lists no meaning.
template <class C>
unsigned zcmp_rlist(const C& c) {
  const unsigned rlist = c.insn.rvc_rlist();
  if (rlist < 4 || (rlist >= 7 && c.has('E'))) c.illegal();
  return rlist;
}

// The registers of a list, highest number first: s11..s2 (x27..x18), s1,
// s0, ra.
inline unsigned zcmp_regs(unsigned rlist, unsigned (&regs)[13]) {
  const unsigned nsaved = rlist == 15 ? 12 : rlist - 4;  // s0.. s(nsaved - 1)
  unsigned n = 0;
  for (unsigned k = nsaved; k-- > 0;) regs[n++] = k == 0 ? 8 : k == 1 ? 9 : 16 + k;
  regs[n++] = 1;
  return n;
}

// The stack adjustment of the instruction's list (already checked by
// zcmp_rlist) and its spimm units.
template <class C>
reg_t zcmp_stack_adj(const C& c) {
  return c.insn.rvc_stack_adj(C::xlen);
}

// cm.pop, cm.popret and cm.popretz up to the new sp: every register of the
// list loaded from the top of the frame down, each written at once; a
// fault leaves the earlier ones written and sp unchanged.
template <class C>
void zcmp_pop(C& c) {
  const unsigned rlist = zcmp_rlist(c);
  unsigned regs[13];
  const unsigned n = zcmp_regs(rlist, regs);
  const reg_t new_sp = C::sext_xlen(c.x(2) + zcmp_stack_adj(c));
  reg_t addr = new_sp;
  for (unsigned i = 0; i < n; i++) {
    addr = C::sext_xlen(addr - C::xlen / 8);
    c.reg_ok(regs[i]);
    if constexpr (C::rv64)
      c.set_x(regs[i], c.mmu()->template load<uint64_t>(addr));
    else
      c.set_x(regs[i], reg_t(sreg_t(c.mmu()->template load<int32_t>(addr))));
  }
  c.set_x(2, new_sp);
}

// The table entry at addr, read through fetch translation (execute
// permission, fetch faults); not reported and not logged.  A table in device
// memory is read whole from the device.
template <class C>
reg_t zcmt_entry(C& c, reg_t addr) {
  mmu_t* mmu = c.mmu();
  const tlb_entry_t tlb = mmu->translate_insn_addr(addr);
  const reg_t paddr = tlb.paddr_offset + addr;
  uint8_t bytes[8] = {};
  constexpr size_t n = C::xlen / 8;
  if (mmu->get_sim()->addr_to_mem(paddr)) {
    memcpy(bytes, reinterpret_cast<const void*>(tlb.host_offset + addr), n);
  } else if (!mmu->mmio_fetch(paddr, n, bytes)) {
    throw trap_instruction_access_fault(c.s.v, addr, 0, 0);
  }
  uint64_t v;
  memcpy(&v, bytes, 8);
  return C::sext_xlen(v);
}
