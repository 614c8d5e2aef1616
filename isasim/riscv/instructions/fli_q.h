// fli.q: f[rd] = entry rs1 of the constant table in binary128
#pragma once

#include "riscv/instructions/fp_frame.h"

template <class C>
reg_t insn_fli_q(C& c) {
  fp_begin(c);
  static constexpr auto table = fp_fli_table<float128_t>();
  fp_set_f(c, c.rd(), fp_box(table[c.rs1()]));
  return c.next();
}
