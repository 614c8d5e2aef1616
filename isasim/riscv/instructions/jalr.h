// jalr: rd = pc + 4, jump to (rs1 + imm) with bit 0 cleared; rs1 is read before rd
// is written.  With landing pads on, the target is stored and the run ends so
// that the next fetch meets the landing-pad check
#pragma once

#include "riscv/instructions/helpers.h"

template <class C>
reg_t insn_jalr(C& c) {
  c.uses(USE_RD | USE_RS1);
  const reg_t target = c.jump_target((c.x(c.rs1()) + c.i_imm()) & ~reg_t(1));
  c.set_x(c.rd(), c.next());
  if (indirect_jump_lpad(c.p, c.rs1())) {
    c.s.pc = target;
    return NPC_SERIALIZE_DONE;
  }
  return target;
}
