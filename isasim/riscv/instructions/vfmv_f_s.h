// vfmv.f.s: f[rd] = element 0 of vs2, NaN-boxed
#pragma once

#include "riscv/instructions/vector_fmove.h"

// The f register write is logged in the logged builds and marks FS Dirty.
template <class C>
reg_t insn_vfmv_f_s(C& c) {
  vframe_t f(c.p, c.b, C::rve, c.column);
  const float128_t img = vfmove_f_s_image(f);
  fp_set_f(c, c.rd(), img);
  f.epilogue();
  return c.next();
}
