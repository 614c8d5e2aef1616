// sret: returns from a supervisor-mode trap
#pragma once

#include "riscv/instructions/helpers.h"
#include "riscv/instructions/system.h"

template <class C>
reg_t insn_sret(C& c) {
  state_t& s = c.s;
  // In virtual mode, VTSR or running in VU raises a virtual-instruction fault; otherwise TSR
  // raises the needed mode from S to M.
  if (s.v) {
    if ((s.hstatus->read() & HSTATUS_VTSR) || s.prv == PRV_U) c.virtual_insn();
  } else if (s.prv < ((s.mstatus->read() & MSTATUS_TSR) ? PRV_M : PRV_S)) {
    c.illegal();
  }
  s.pc = c.pc_mask(s.sepc->read());

  reg_t st = s.sstatus->read();
  // SPP picks the target: S when set, U when clear.
  const reg_t prv = (st & MSTATUS_SPP) ? PRV_S : PRV_U;
  bool virt = false;
  if (s.v) {
    virt = true;
  } else {
    // Outside virtual mode, with H, SPV decides whether the return enters a virtual mode, and SPV
    // is then cleared.
    if (c.has('H')) {
      const reg_t hs = s.hstatus->read();
      virt = (hs & HSTATUS_SPV) != 0;
      s.hstatus->write(hs & ~HSTATUS_SPV);
    }
    s.mstatus->write(s.mstatus->read() & ~MSTATUS_MPRV);
  }
  // The landing-pad expectation is restored from SPELP before SPELP is cleared.
  trap_return_lpad(c.p, prv, virt, (st & MSTATUS_SPELP) != 0);

  st = set_field(st, MSTATUS_SIE, get_field(st, MSTATUS_SPIE));
  st |= MSTATUS_SPIE;
  st &= ~(MSTATUS_SPP | MSTATUS_SPELP);
  if (s.prv == PRV_M) {
    s.mstatus->write(s.mstatus->read() & ~MSTATUS_MDT);
    // From M, SDT is kept only for a return to HS.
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
