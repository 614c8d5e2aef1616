// vmv.x.s: x[rd] = element 0 of vs2, sign-extended
#pragma once

#include "riscv/instructions/vector_move.h"

// The E limit on rd is tested after element 0 is read, before the log entry
// and the write; the scalar write keeps the build's XLEN.
template <class C>
reg_t insn_vmv_x_s(C& c) {
  vframe_t f(c.p, c.b, C::rve, c.column);
  const reg_t v = vmove_x_s_value(f);
  c.set_x(c.rd(), v);
  f.epilogue();
  return c.next();
}
