// dret: leaves debug mode
#pragma once

#include "riscv/instructions/helpers.h"
#include "riscv/instructions/system.h"

template <class C>
reg_t insn_dret(C& c) {
  state_t& s = c.s;
  // Dret is illegal unless the hart is already in debug mode.
  if (!s.debug_mode) c.illegal();
  s.pc = c.pc_mask(s.dpc->read());
  const auto& d = *s.dcsr;
  trap_return_lpad(c.p, d.prv, d.v, d.pelp == elp_lp_expected);
  c.p->set_privilege(d.prv, d.v);
  // This is checked after set_privilege, so s.prv here is the mode restored from dcsr.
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
  // s.pc was already set from dpc, so the return is a fixed code rather than a next pc.
  return NPC_SERIALIZE_DONE;
}
