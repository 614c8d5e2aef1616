// vmsbc.vx: mask bit i of vd = borrow out of vs2[i] - op (- v0 bit i when vm is clear)
#pragma once

#include "riscv/instructions/vector_int.h"

[[gnu::noinline]] inline void vwork_vmsbc_vx(vframe_t& f) {
  carry_into_mask<vop_t::vx>(f, [](auto a, auto o, bool b) { return vborrow_out(a, o, b); });
}

template <class C>
reg_t insn_vmsbc_vx(C& c) {
  return vec_run(c, vwork_vmsbc_vx);
}
