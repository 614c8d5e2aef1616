// vrgatherei16_vv: vd[i] = vs2[16-bit vs1[i]], 0 beyond VLMAX
#pragma once

#include "riscv/instructions/vector_perm.h"

[[gnu::noinline]] inline void vwork_vrgatherei16_vv(vframe_t& f) { gather<vgather_t::ei16>(f); }

template <class C>
reg_t insn_vrgatherei16_vv(C& c) {
  return vec_run(c, vwork_vrgatherei16_vv);
}
