// vremu.vv: vd[i] = unsigned vs2[i] mod vs1[i]; by zero vs2[i]
#pragma once

#include "riscv/instructions/vector_int.h"

[[gnu::noinline]] inline void vwork_vremu_vv(vframe_t& f) {
  single_width<false, vop_t::vv>(f, [](auto a, auto o, auto) { return vrem_elt(a, o); });
}

template <class C>
reg_t insn_vremu_vv(C& c) {
  return vec_run(c, vwork_vremu_vv);
}
