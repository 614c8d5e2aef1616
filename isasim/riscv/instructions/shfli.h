// shfli (XLEN 32): the row of zip; the table admits only amount 15: bit i of the low halfword
// goes to bit 2i, bit i of the high halfword to bit 2i + 1
#pragma once

#include "riscv/instructions/helpers.h"
#include "riscv/instructions/bitmanip.h"

template <class C>
reg_t insn_shfli(C& c) {
  if constexpr (C::rv64) c.illegal();
  return bitmanip_r(c, [](reg_t a) {
    reg_t r = 0;
    for (unsigned i = 0; i < 16; i++)
      r |= (((a >> i) & 1) << (2 * i)) | (((a >> (i + 16)) & 1) << (2 * i + 1));
    return r;
  });
}
