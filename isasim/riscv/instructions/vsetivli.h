// vsetivli: AVL from uimm5 (bits 19:15), type from zimm10 (bits 29:20); the
// length always comes from the instruction, as from a non-zero rs1
#pragma once

#include "riscv/instructions/vset_common.h"

template <class C>
reg_t insn_vsetivli(C& c) {
  return vset_steps(
      c, USE_RD, -1, [&] { return c.zimm(); }, [&] { return c.insn.v_zimm10(); });
}
