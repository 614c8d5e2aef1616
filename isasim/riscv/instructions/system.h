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
[[noreturn]] void throw_ecall(C& c) {
  switch (c.s.prv) {
    case PRV_U: throw trap_user_ecall();
    case PRV_S:
      if (c.s.v) throw trap_virtual_supervisor_ecall();
      throw trap_supervisor_ecall();
  }
  throw trap_machine_ecall();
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

inline reg_t status_field(reg_t v, reg_t mask) { return (v & mask) / (mask & ~(mask << 1)); }
inline reg_t with_field(reg_t v, reg_t mask, reg_t field) {
  return (v & ~mask) | ((field * (mask & ~(mask << 1))) & mask);
}

template <class C>
reg_t mret(C& c) {
  state_t& s = c.s;
  if (s.prv < PRV_M) c.illegal();
  s.pc = c.pc_mask(s.mepc->read());

  reg_t st = s.mstatus->read();
  const reg_t prv = status_field(st, MSTATUS_MPP);
  const bool virt = (st & MSTATUS_MPV) != 0;
  if (prv != PRV_M) st &= ~MSTATUS_MPRV;
  trap_return_lpad(c.p, prv, virt, (st & MSTATUS_MPELP) != 0);

  st = with_field(st, MSTATUS_MIE, status_field(st, MSTATUS_MPIE));
  st |= MSTATUS_MPIE;
  st = with_field(st, MSTATUS_MPP, c.has('U') ? PRV_U : PRV_M);
  st &= ~(MSTATUS_MPV | MSTATUS_MPELP | MSTATUS_MDT);
  if (prv == PRV_U || (prv == PRV_S && virt)) st &= ~MSTATUS_SDT;
  if (prv == PRV_U && virt) s.vsstatus->write(s.vsstatus->read() & ~MSTATUS_SDT);
  s.mstatus->write(st);
  if (!C::rv64 && s.mstatush) s.mstatush->write(st >> 32);

  if (s.tcontrol) {
    constexpr reg_t MPTE = 0x80, MTE_MPTE = 0x88;
    s.tcontrol->write((s.tcontrol->read() & MPTE) ? MTE_MPTE : 0);
  }
  c.p->set_privilege(prv, virt);
  return NPC_SERIALIZE_DONE;
}

template <class C>
reg_t sret(C& c) {
  state_t& s = c.s;
  c.require_ext('S');
  if (s.v) {
    if ((s.hstatus->read() & HSTATUS_VTSR) || s.prv == PRV_U) c.virtual_insn();
  } else if (s.prv < ((s.mstatus->read() & MSTATUS_TSR) ? PRV_M : PRV_S)) {
    c.illegal();
  }
  s.pc = c.pc_mask(s.sepc->read());

  reg_t st = s.sstatus->read();
  const reg_t prv = (st & MSTATUS_SPP) ? PRV_S : PRV_U;
  bool virt = false;
  if (s.v) {
    virt = true;
  } else {
    if (c.has('H')) {
      const reg_t hs = s.hstatus->read();
      virt = (hs & HSTATUS_SPV) != 0;
      s.hstatus->write(hs & ~HSTATUS_SPV);
    }
    s.mstatus->write(s.mstatus->read() & ~MSTATUS_MPRV);
  }
  trap_return_lpad(c.p, prv, virt, (st & MSTATUS_SPELP) != 0);

  st = with_field(st, MSTATUS_SIE, status_field(st, MSTATUS_SPIE));
  st |= MSTATUS_SPIE;
  st &= ~(MSTATUS_SPP | MSTATUS_SPELP);
  if (s.prv == PRV_M) {
    s.mstatus->write(s.mstatus->read() & ~MSTATUS_MDT);
    if (!(!virt && prv == PRV_S)) {
      s.mstatus->write(s.mstatus->read() & ~MSTATUS_SDT);
      st &= ~MSTATUS_SDT;
    }
    if (prv == PRV_U && virt) s.vsstatus->write(s.vsstatus->read() & ~MSTATUS_SDT);
  } else if (s.prv == PRV_S) {
    st &= ~MSTATUS_SDT;
    if (!s.v && prv == PRV_U && virt) s.vsstatus->write(s.vsstatus->read() & ~MSTATUS_SDT);
  }
  s.sstatus->write(st);
  c.p->set_privilege(prv, virt);
  return NPC_SERIALIZE_DONE;
}

template <class C>
reg_t mnret(C& c) {
  state_t& s = c.s;
  if (!c.has(EXT_SMRNMI) || s.prv < PRV_M) c.illegal();
  s.pc = c.pc_mask(s.mnepc->read());
  const reg_t st = s.mnstatus->read();
  const reg_t prv = status_field(st, MNSTATUS_MNPP);
  if (prv != PRV_M) s.mstatus->write(s.mstatus->read() & ~MSTATUS_MPRV);
  s.mnstatus->write(st | MNSTATUS_NMIE);
  c.p->set_privilege(prv, (st & MNSTATUS_MNPV) != 0);
  return NPC_SERIALIZE_DONE;
}

template <class C>
reg_t dret(C& c) {
  state_t& s = c.s;
  if (!s.debug_mode) c.illegal();
  s.pc = c.pc_mask(s.dpc->read());
  const auto& d = *s.dcsr;
  trap_return_lpad(c.p, d.prv, d.v, d.pelp == elp_lp_expected);
  c.p->set_privilege(d.prv, d.v);
  if (s.prv < PRV_M) {
    s.mstatus->write(s.mstatus->read() & ~MSTATUS_MPRV);
    s.mstatus->write(s.mstatus->read() & ~MSTATUS_MDT);
  }
  if (d.prv == PRV_U || d.v) {
    s.mstatus->write(s.mstatus->read() & ~MSTATUS_SDT);
    if (d.v && d.prv == PRV_U) s.vsstatus->write(s.vsstatus->read() & ~MSTATUS_SDT);
  }
  s.debug_mode = false;
  if (d.step) s.step_mode = state_t::STEP_STEPPING;
  return NPC_SERIALIZE_DONE;
}

template <class C>
reg_t wfi(C& c) {
  state_t& s = c.s;
  const reg_t st = s.mstatus->read();
  if (st & MSTATUS_TW) {
    if (s.prv < PRV_M) c.illegal();
  } else if (s.v) {
    if (s.prv == PRV_U || (s.prv == PRV_S && (s.hstatus->read() & HSTATUS_VTW))) c.virtual_insn();
  } else if (s.prv == PRV_U && c.has('S')) {
    c.illegal();
  }
  s.pc = c.pc_mask(c.next());
  throw wait_for_interrupt_t();
}

// sfence.vma and sinval.vma; rs1 and rs2 are not used.
template <class C>
reg_t sfence_vma(C& c, bool svinval) {
  state_t& s = c.s;
  if (svinval) c.require_ext(EXT_SVINVAL);
  c.require(c.has('S') && c.p->supports_impl(IMPL_MMU));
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
  c.require(c.has('S') && c.has(EXT_SVINVAL) && c.p->supports_impl(IMPL_MMU));
  if (c.s.prv == PRV_U) {
    if (c.s.v) c.virtual_insn();
    c.illegal();
  }
  return c.next();
}

// hinval.vvma (gvma false) and hinval.gvma.
template <class C>
reg_t hinval(C& c, bool gvma) {
  state_t& s = c.s;
  c.require(c.has(EXT_SVINVAL) && c.has('H'));
  if (s.v) c.virtual_insn();
  if (gvma ? s.prv < ((s.mstatus->read() & MSTATUS_TVM) ? PRV_M : PRV_S) : s.prv == PRV_U) c.illegal();
  c.mmu()->flush_tlb();
  return c.next();
}
