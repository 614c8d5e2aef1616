// vfslide1down.vf: vd[vl - 1] = f[rs1], vd[i] = vs2[i + 1]
#pragma once

#include "riscv/instructions/vector_fmove.h"

[[gnu::noinline]] inline void vwork_vfslide1down_vf(vframe_t& f) { vfslide1<false>(f); }

template <class C>
reg_t insn_vfslide1down_vf(C& c) {
  return vec_run(c, vwork_vfslide1down_vf);
}
