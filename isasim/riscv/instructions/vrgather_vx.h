// vrgather_vx: vd[i] = vs2[x[rs1]], 0 beyond VLMAX
#pragma once

#include "riscv/instructions/vector_perm.h"

// vgather_t::vx uses x[rs1] as the one index for each i, so beyond VLMAX each vd[i] is 0.
[[gnu::noinline]] inline void vwork_vrgather_vx(vframe_t& f) { gather<vgather_t::vx>(f); }

template <class C>
reg_t insn_vrgather_vx(C& c) {
  return vec_run(c, vwork_vrgather_vx);
}
