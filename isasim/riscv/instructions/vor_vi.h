// vor.vi: vd[i] = vs2[i] OR simm5
#pragma once

#include "riscv/instructions/vector_int.h"

[[gnu::noinline]] inline void vwork_vor_vi(vframe_t& f) {
  // vop_t::vi makes single_width pass simm5 as o; the old vd[i], third argument, is unused.
  single_width<false, vop_t::vi>(f, [](auto a, auto o, auto) { return a | o; });
}

template <class C>
reg_t insn_vor_vi(C& c) {
  return vec_run(c, vwork_vor_vi);
}
