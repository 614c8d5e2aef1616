// vand.vi: vd[i] = vs2[i] AND simm5
#pragma once

#include "riscv/instructions/vector_int.h"

// insn_vand_vi passes vwork_vand_vi to vec_run, whose single_width loop ANDs each vs2 element with
// the immediate at SEW width.
[[gnu::noinline]] inline void vwork_vand_vi(vframe_t& f) {
  single_width<false, vop_t::vi>(f, [](auto a, auto o, auto) { return a & o; });
}

template <class C>
reg_t insn_vand_vi(C& c) {
  return vec_run(c, vwork_vand_vi);
}
