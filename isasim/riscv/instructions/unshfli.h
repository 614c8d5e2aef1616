// unshfli (XLEN 32): the row of unzip; the table admits only amount 15: the even bits go to the
// low halfword, the odd bits to the high halfword
#pragma once

#include "riscv/instructions/helpers.h"
#include "riscv/instructions/bitmanip.h"

template <class C>
reg_t insn_unshfli(C& c) {
  if constexpr (C::rv64) c.illegal();
  return bitmanip_r(c, [](reg_t a) {
    reg_t r = 0;
    for (unsigned i = 0; i < 16; i++)
      r |= (((a >> (2 * i)) & 1) << i) | (((a >> (2 * i + 1)) & 1) << (i + 16));
    return r;
  });
}
