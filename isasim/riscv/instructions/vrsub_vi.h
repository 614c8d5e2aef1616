// vrsub.vi: vd[i] = simm5 - vs2[i], wrapping
#pragma once

#include "riscv/instructions/vector_int.h"

[[gnu::noinline]] inline void vwork_vrsub_vi(vframe_t& f) {
  // Here a is vs2[i] and o the immediate, so o - a gives simm5 - vs2[i], wrapping at SEW bits.
  single_width<false, vop_t::vi>(f, [](auto a, auto o, auto) { return o - a; });
}

template <class C>
reg_t insn_vrsub_vi(C& c) {
  return vec_run(c, vwork_vrsub_vi);
}
