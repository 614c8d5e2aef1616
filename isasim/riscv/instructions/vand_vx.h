// vand.vx: vd[i] = vs2[i] AND x[rs1]
#pragma once

#include "riscv/instructions/vector_int.h"

// insn_vand_vx routes vwork_vand_vx through vec_run; single_width's unsigned form supplies x[rs1]
// per element as the second operand.
[[gnu::noinline]] inline void vwork_vand_vx(vframe_t& f) {
  single_width<false, vop_t::vx>(f, [](auto a, auto o, auto) { return a & o; });
}

template <class C>
reg_t insn_vand_vx(C& c) {
  return vec_run(c, vwork_vand_vx);
}
