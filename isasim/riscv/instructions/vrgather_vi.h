// vrgather_vi: vd[i] = vs2[uimm5], 0 beyond VLMAX
#pragma once

#include "riscv/instructions/vector_perm.h"

// vgather_t::vi makes gather use the one index uimm5 for each i, giving 0 beyond VLMAX.
[[gnu::noinline]] inline void vwork_vrgather_vi(vframe_t& f) { gather<vgather_t::vi>(f); }

template <class C>
reg_t insn_vrgather_vi(C& c) {
  return vec_run(c, vwork_vrgather_vi);
}
