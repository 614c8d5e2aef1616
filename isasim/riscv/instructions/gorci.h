// gorci: the row of orc.b; the table admits only amount 7: each byte of rd is 0xff where
// that byte of rs1 is non-zero, else 0
#pragma once

#include "riscv/instructions/helpers.h"
#include "riscv/instructions/bitmanip.h"

template <class C>
reg_t insn_gorci(C& c) {
  return bitmanip_r(c, [](reg_t a) {
    reg_t r = 0;
    for (unsigned i = 0; i < C::xlen; i += 8)
      if ((a >> i) & 0xff) r |= reg_t(0xff) << i;
    return r;
  });
}
