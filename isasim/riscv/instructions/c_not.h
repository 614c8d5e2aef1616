// c.not: rd' inverted
#pragma once

#include "riscv/instructions/helpers.h"

// Replaces rs1' with its bitwise complement, then advances the pc two bytes.
template <class C>
reg_t insn_c_not(C& c) {
  const unsigned r = c.c_rs1s();
  const reg_t v = c.x(r);
  c.set_x(r, ~v);
  return c.next(2);
}
