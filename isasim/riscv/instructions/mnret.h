// mnret: returns from a resumable non-maskable interrupt
#pragma once

#include "riscv/instructions/helpers.h"
#include "riscv/instructions/system.h"

template <class C>
reg_t insn_mnret(C& c) {
  state_t& s = c.s;
  // Below machine mode the instruction is illegal, raised before any state changes.
  if (s.prv < PRV_M) c.illegal();
  s.pc = c.pc_mask(s.mnepc->read());
  const reg_t st = s.mnstatus->read();
  const reg_t prv = get_field(st, MNSTATUS_MNPP);
  // MPRV is cleared only when the return leaves machine mode.
  if (prv != PRV_M) s.mstatus->write(s.mstatus->read() & ~MSTATUS_MPRV);
  s.mnstatus->write(st | MNSTATUS_NMIE);
  // MNPV chooses whether the new mode is virtual.
  c.p->set_privilege(prv, (st & MNSTATUS_MNPV) != 0);
  return NPC_SERIALIZE_DONE;
}
