// vminu.vv: vd[i] = the smaller of unsigned vs2[i] and vs1[i]
#pragma once

#include "riscv/instructions/vector_int.h"

[[gnu::noinline]] inline void vwork_vminu_vv(vframe_t& f) {
  single_width<false, vop_t::vv>(f, [](auto a, auto o, auto) { return a < o ? a : o; });
}

template <class C>
reg_t insn_vminu_vv(C& c) {
  return vec_run(c, vwork_vminu_vv);
}
