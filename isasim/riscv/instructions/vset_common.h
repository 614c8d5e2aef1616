// The configuration instructions' common steps: they need the vector unit
// and VS on, mark VS Dirty, check the E limit of the named x registers, then
// hand the length and type to the unit and write the new vl to rd.  No vill,
// vstart or SEW test and no configuration entry: a configuration
// instruction is the way out of vill.
#pragma once

#include "riscv/instructions/insn_ctx.h"

// avl() and type() read their operands once the E test has passed.
template <class C, class Avl, class Type>
reg_t vset_steps(C& c, unsigned fields, int rs1_passed, Avl avl, Type type) {
  vectorUnit_t& vu = c.p->VU();
  c.require(vu.VLEN != 0);
  c.require(c.s.sstatus->enabled(MSTATUS_VS));
  c.s.sstatus->dirty(MSTATUS_VS);
  c.uses(fields);
  const reg_t requested_avl = avl();
  const reg_t requested_type = type();
  const reg_t vl = vu.set_vl(int(c.rd()), rs1_passed, requested_avl, requested_type);
  c.set_x(c.rd(), vl);
  return c.next();
}
