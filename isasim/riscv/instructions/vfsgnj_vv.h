// vfsgnj.vv: vd[i] = the magnitude of vs2[i] with the sign of vs1[i]
#pragma once

#include "riscv/instructions/vector_fp_frame.h"

[[gnu::noinline]] inline void vwork_vfsgnj_vv(vframe_t& f) {
  vfp_single_width<vfop_t::vv>(f,
                               [](auto, auto a, auto o, auto) { return fp_sgnj(a, o, FP_SGNJ); });
}

template <class C>
reg_t insn_vfsgnj_vv(C& c) {
  return vec_run(c, vwork_vfsgnj_vv);
}
