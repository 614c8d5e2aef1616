// vnsra_wi: vd[i] = low SEW bits of vs2[i] >> uimm5, sign in
#pragma once

#include "riscv/instructions/vector_narrow.h"

[[gnu::noinline]] inline void vwork_vnsra_wi(vframe_t& f) {
  narrow_shift<true, vop_t::vi_unsigned>(f);
}

template <class C>
reg_t insn_vnsra_wi(C& c) {
  return vec_run(c, vwork_vnsra_wi);
}
