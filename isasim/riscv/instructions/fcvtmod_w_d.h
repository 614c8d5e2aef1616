// fcvtmod.w.d: x[rd] = the binary64 rs1 truncated, modulo 2^32, sign-extended; invalid out of range
#pragma once

#include "riscv/instructions/fp_frame.h"

template <class C>
reg_t insn_fcvtmod_w_d(C& c) {
  fp_begin(c);
  c.reg_ok(c.rd());
  const fp_mod32_t r = fp_cvtmod_w(fp_unbox<float64_t>(c.s.fpr[c.rs1()]).v);
  c.set_x(c.rd(), C::sext32(r.value));
  if (r.flags) c.s.fflags->write(c.s.fflags->read() | r.flags);
  return c.next();
}
