// fli.s: f[rd] = entry rs1 of the constant table in binary32
#pragma once

#include "riscv/instructions/fp_frame.h"

template <class C>
reg_t insn_fli_s(C& c) {
  fp_begin(c);
  static constexpr auto table = fp_fli_table<float32_t>();
  fp_set_f(c, c.rd(), fp_box(table[c.rs1()]));
  return c.next();
}
