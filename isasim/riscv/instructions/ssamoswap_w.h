// ssamoswap.w: swaps rs2's low word with the shadow-stack word at rs1 (SSE gate); rd = the
// old word, sign-extended
#pragma once

#include "riscv/instructions/helpers.h"
#include "riscv/instructions/envcfg_gate.h"

template <class C>
reg_t insn_ssamoswap_w(C& c) {
  envcfg_gate(c, ENVCFG_SSE);
  c.uses(USE_RD | USE_RS1 | USE_RS2);
  const uint32_t old = mmu_access::ssamoswap<uint32_t>(c.p, c.x(c.rs1()), uint32_t(c.x(c.rs2())));
  c.set_x(c.rd(), C::sext32(old));
  return c.next();
}
