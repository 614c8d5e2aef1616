// vfslide1up.vf: vd[0] = f[rs1], vd[i] = vs2[i - 1]
#pragma once

#include "riscv/instructions/vector_fmove.h"

// The true argument picks the upward direction of the shared vfslide1 routine, the counterpart of
// vfslide1down.vf.
[[gnu::noinline]] inline void vwork_vfslide1up_vf(vframe_t& f) { vfslide1<true>(f); }

template <class C>
reg_t insn_vfslide1up_vf(C& c) {
  return vec_run(c, vwork_vfslide1up_vf);
}
