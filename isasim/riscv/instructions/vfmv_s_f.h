// vfmv.s.f: element 0 of vd = f[rs1] (canonical NaN unless NaN-boxed)
#pragma once

#include "riscv/instructions/vector_fmove.h"

[[gnu::noinline]] inline void vwork_vfmv_s_f(vframe_t& f) { vfmove_s_f(f); }

template <class C>
reg_t insn_vfmv_s_f(C& c) {
  return vec_run(c, vwork_vfmv_s_f);
}
