// fli.h: f[rd] = entry rs1 of the constant table in binary16
#pragma once

#include "riscv/instructions/fp_frame.h"

template <class C>
reg_t insn_fli_h(C& c) {
  fp_begin(c);
  static constexpr auto bits = fp_fli_table<float16_t>();
  fp_set_f(c, c.rd(), fp_box(bits[c.rs1()]));
  return c.next();
}
