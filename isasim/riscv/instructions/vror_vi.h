// vror.vi: vd[i] = vs2[i] rotated right by the six-bit immediate AND (SEW - 1)
#pragma once

#include "riscv/instructions/vector_bits.h"

[[gnu::noinline]] inline void vwork_vror_vi(vframe_t& f) { vbb_rotate_by<false>(f, false); }

template <class C>
reg_t insn_vror_vi(C& c) {
  return vec_run(c, vwork_vror_vi);
}
