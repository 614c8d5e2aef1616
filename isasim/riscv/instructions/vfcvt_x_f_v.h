// vfcvt.x.f.v: vd[i] = vs2[i] as a signed integer, rounded by frm, saturating
#pragma once

#include "riscv/instructions/vector_fp_conv.h"

[[gnu::noinline]] inline void vwork_vfcvt_x_f_v(vframe_t& f) { vfp_convert<vcvt_t::x_f>(f); }

template <class C>
reg_t insn_vfcvt_x_f_v(C& c) {
  return vec_run(c, vwork_vfcvt_x_f_v);
}
