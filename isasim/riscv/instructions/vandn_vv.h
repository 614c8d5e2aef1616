// vandn.vv: vd[i] = vs2[i] AND NOT vs1[i]
#pragma once

#include "riscv/instructions/vector_bits.h"

[[gnu::noinline]] inline void vwork_vandn_vv(vframe_t& f) {
  vbb_binary<vop_t::vv>(f, [](auto e, auto s) { return e & ~s; });
}

template <class C>
reg_t insn_vandn_vv(C& c) {
  return vec_run(c, vwork_vandn_vv);
}
