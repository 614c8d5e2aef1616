// wrs.nto: a wait that times out at once: refused below M with mstatus.TW, virtual
// instruction in VS/VU with hstatus.VTW
#pragma once

#include "riscv/instructions/helpers.h"

template <class C>
reg_t insn_wrs_nto(C& c) {
  if (c.s.mstatus->read() & MSTATUS_TW) {
    if (c.s.prv < PRV_M) c.illegal();
    return c.next();
  }
  if (c.s.v && (c.s.hstatus->read() & HSTATUS_VTW)) c.virtual_insn();
  return c.next();
}
