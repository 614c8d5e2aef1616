// vnsrl_wi: vd[i] = low SEW bits of vs2[i] >> uimm5, zeros in
#pragma once

#include "riscv/instructions/vector_narrow.h"

[[gnu::noinline]] inline void vwork_vnsrl_wi(vframe_t& f) {
  narrow_shift<false, vop_t::vi_unsigned>(f);
}

template <class C>
reg_t insn_vnsrl_wi(C& c) {
  return vec_run(c, vwork_vnsrl_wi);
}
