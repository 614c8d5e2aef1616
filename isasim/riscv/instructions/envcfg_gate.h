// The per-mode enable gate of the environment-configuration registers: a
// field of menvcfg, senvcfg and henvcfg decides between executing, illegal
// instruction and virtual instruction (cache-block operations, ssamoswap).
#pragma once

#include "riscv/instructions/insn_ctx.h"

struct envcfg_fields_t {
  bool m, s, h;  // the field is non-zero in menvcfg, senvcfg, henvcfg
};

template <class C>
envcfg_fields_t envcfg_fields(const C& c, reg_t mask) {
  auto set = [mask](const auto& csr) { return csr && (csr->read() & mask) != 0; };
  return {set(c.s.menvcfg), set(c.s.senvcfg), set(c.s.henvcfg)};
}

// Below M the menvcfg field, in U (V = 0) the senvcfg field: illegal
// instruction; virtualised, the henvcfg field, and in VU the senvcfg field:
// virtual instruction.
template <class C>
envcfg_fields_t envcfg_gate(const C& c, reg_t mask) {
  const envcfg_fields_t f = envcfg_fields(c, mask);
  const reg_t prv = c.s.prv;
  const bool v = c.s.v;
  if (prv != PRV_M && !f.m) c.illegal();
  if (prv == PRV_U && !v && !f.s) c.illegal();
  if (v && (!f.h || (prv == PRV_U && !f.s))) c.virtual_insn();
  return f;
}
