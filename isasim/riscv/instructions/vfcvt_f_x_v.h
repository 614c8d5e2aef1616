// vfcvt.f.x.v: vd[i] = the signed integer vs2[i] as floating point, rounded by frm
#pragma once

#include "riscv/instructions/vector_fp_conv.h"

[[gnu::noinline]] inline void vwork_vfcvt_f_x_v(vframe_t& f) { vfp_convert<vcvt_t::f_x>(f); }

template <class C>
reg_t insn_vfcvt_f_x_v(C& c) {
  return vec_run(c, vwork_vfcvt_f_x_v);
}
