// wfi: continues at pc + 4 and tells the step loop it waits for an interrupt
// (the hart does not stop)
#pragma once

#include "riscv/instructions/helpers.h"
#include "riscv/instructions/system.h"

template <class C>
reg_t insn_wfi(C& c) {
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
