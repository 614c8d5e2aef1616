// mret: returns from a machine-mode trap
#pragma once

#include "riscv/instructions/helpers.h"
#include "riscv/instructions/system.h"

template <class C>
reg_t insn_mret(C& c) {
  state_t& s = c.s;
  if (s.prv < PRV_M) c.illegal();
  s.pc = c.pc_mask(s.mepc->read());

  reg_t st = s.mstatus->read();
  const reg_t prv = get_field(st, MSTATUS_MPP);
  const bool virt = (st & MSTATUS_MPV) != 0;
  if (prv != PRV_M) st &= ~MSTATUS_MPRV;
  // The landing-pad expectation is restored from MPELP before MPELP is cleared from st.
  trap_return_lpad(c.p, prv, virt, (st & MSTATUS_MPELP) != 0);

  st = set_field(st, MSTATUS_MIE, get_field(st, MSTATUS_MPIE));
  st |= MSTATUS_MPIE;
  // MPP falls to the lowest mode the hart has: U when present, else M.
  st = set_field(st, MSTATUS_MPP, c.has('U') ? PRV_U : PRV_M);
  st &= ~(MSTATUS_MPV | MSTATUS_MPELP | MSTATUS_MDT);
  // Returns to U, VU or VS clear SDT; returns to M or HS keep it.
  if (prv == PRV_U || (prv == PRV_S && virt)) st &= ~MSTATUS_SDT;
  if (prv == PRV_U && virt) s.vsstatus->write(s.vsstatus->read() & ~MSTATUS_SDT);
  s.mstatus->write(st);
  // At XLEN 32 the upper half of st goes to mstatush, when that register exists.
  if (!C::rv64 && s.mstatush) s.mstatush->write(st >> 32);

  // tcontrol.MTE takes MPTE, and MPTE is set.
  if (s.tcontrol)
    s.tcontrol->write((s.tcontrol->read() & TCONTROL_MPTE) ? TCONTROL_MTE | TCONTROL_MPTE : 0);
  c.p->set_privilege(prv, virt);
  return NPC_SERIALIZE_DONE;
}
