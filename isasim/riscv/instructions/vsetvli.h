// vsetvli: AVL from x[rs1], type from zimm11 (bits 30:20)
#pragma once

#include "riscv/instructions/vset_common.h"

template <class C>
reg_t insn_vsetvli(C& c) {
  return vset_steps(
      c, USE_RD | USE_RS1, int(c.rs1()), [&] { return c.s.xpr[c.rs1()]; },
      [&] { return c.insn.v_zimm11(); });
}
