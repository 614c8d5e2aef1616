// cbo.inval: invalidates the block at rs1 (CBIE gate); below M, where the gate needs
// menvcfg.CBIE, it also cleans
#pragma once

#include "riscv/instructions/helpers.h"
#include "riscv/instructions/envcfg_gate.h"

template <class C>
reg_t insn_cbo_inval(C& c) {
  const envcfg_fields_t f = envcfg_gate(c, ENVCFG_CBIE);
  const reg_t prv = c.s.prv;
  const bool v = c.s.v;
  const bool clean =
      (prv != PRV_M && f.m) || (prv == PRV_U && !v && f.s) || (v && (f.h || (prv == PRV_U && f.s)));
  c.uses(USE_RS1);
  mmu_access::clean_inval(c.p, c.x(c.rs1()), clean, true);
  return c.next();
}
