// lpad: with landing pads on and one expected, checks the pc alignment and the label
// against x7 and clears the expectation; without Zicfilp nothing
#pragma once

#include "riscv/instructions/helpers.h"

template <class C>
reg_t insn_lpad(C& c) {
  if (c.s.elp == elp_lp_expected && lpad_enabled(c.p, c.s.prv, c.s.v)) {
    const reg_t label = c.insn.u_field();
    if ((c.pc & 3) || (label != 0 && label != ((c.s.xpr[7] >> 12) & 0xfffff)))
      throw trap_software_check(false, 2);
    c.s.elp = elp_no_lp_expected;
  }
  return c.next();
}
