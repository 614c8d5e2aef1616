// CSR access, environment calls, trap returns, wfi and the
// address-translation fences.  A handler that changes the privilege or the
// pc itself stores the new pc and answers NPC_SERIALIZE_DONE.
#pragma once

#include "riscv/csrs.h"
#include "riscv/instructions/helpers.h"

enum class csr_op { write, set, clear };

// The six CSR instructions.  They run serialised: the first call does
// nothing and asks for a replay; the replay reads the CSR (after its
// permission check, even for rd = x0), writes it when the instruction
// writes, then rd.  In the E builds rs1 is checked where it is read and rd
// where it is written, after the CSR write: an rd of 16 or more raises
// illegal instruction with the CSR already written.  That order is kept on
// purpose, as the reference behaviour the DUT is compared with.
template <class C>
reg_t csr_access(C& c, csr_op op, bool imm) {
  if (!c.s.replay_serialized) return NPC_SERIALIZE_FIRST;
  c.s.replay_serialized = false;

  const int which = int(c.csr());
  const bool write = op == csr_op::write || (imm ? c.zimm() != 0 : c.rs1() != 0);
  const reg_t old = c.p->get_csr(which, c.insn, write, false);
  if (write) {
    const reg_t src = imm ? c.zimm() : c.x(c.rs1());
    const reg_t v = op == csr_op::write ? src : op == csr_op::set ? (old | src) : (old & ~src);
    c.p->put_csr(which, v);
  }
  c.set_x(c.rd(), old);
  c.s.pc = c.pc_mask(c.next());
  return NPC_SERIALIZE_DONE;
}

template <class C>
[[noreturn]] void ebreak(C& c) {
  state_t& s = c.s;
  if (!s.debug_mode && s.dcsr) {
    const auto& d = *s.dcsr;
    const bool to_debug = s.prv == PRV_M   ? d.ebreakm
                          : s.prv == PRV_S ? (s.v ? d.ebreakvs : d.ebreaks)
                                           : (s.v ? d.ebreakvu : d.ebreaku);
    if (to_debug) throw trap_debug_mode();
  }
  throw trap_breakpoint(s.v, c.pc);
}

// sfence.vma and sinval.vma; rs1 and rs2 are not used.
template <class C>
reg_t sfence_vma(C& c) {
  state_t& s = c.s;
  c.require(c.p->supports_impl(IMPL_MMU));
  if (s.v) {
    if (s.prv == PRV_U || (s.hstatus->read() & HSTATUS_VTVM)) c.virtual_insn();
  } else if (s.prv < ((s.mstatus->read() & MSTATUS_TVM) ? PRV_M : PRV_S)) {
    c.illegal();
  }
  c.mmu()->flush_tlb_on_sfence_vma();
  return c.next();
}

// sfence.w.inval and sfence.inval.ir.
template <class C>
reg_t sfence_inval(C& c) {
  c.require(c.p->supports_impl(IMPL_MMU));
  if (c.s.prv == PRV_U) {
    if (c.s.v) c.virtual_insn();
    c.illegal();
  }
  return c.next();
}
