// vsetvl: AVL from x[rs1], type from x[rs2] taken whole (any bit above bit 7
// makes it reserved)
#pragma once

#include "riscv/instructions/vset_common.h"

template <class C>
reg_t insn_vsetvl(C& c) {
  return vset_steps(
      c, USE_RD | USE_RS1 | USE_RS2, int(c.rs1()), [&] { return c.s.xpr[c.rs1()]; },
      [&] { return c.s.xpr[c.rs2()]; });
}
