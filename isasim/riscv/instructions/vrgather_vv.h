// vrgather_vv: vd[i] = vs2[vs1[i]], 0 beyond VLMAX
#pragma once

#include "riscv/instructions/vector_perm.h"

// vgather_t::vv takes a separate index for each i from vs1[i]; an index beyond VLMAX gives 0.
[[gnu::noinline]] inline void vwork_vrgather_vv(vframe_t& f) { gather<vgather_t::vv>(f); }

template <class C>
reg_t insn_vrgather_vv(C& c) {
  return vec_run(c, vwork_vrgather_vv);
}
