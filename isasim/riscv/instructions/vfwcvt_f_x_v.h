// vfwcvt.f.x.v: vd[i] = the signed integer vs2[i] as floating point of 2*SEW (exact)
#pragma once

#include "riscv/instructions/vector_fp_conv.h"

[[gnu::noinline]] inline void vwork_vfwcvt_f_x_v(vframe_t& f) {
  vfp_wconvert<vcvt_t::f_x>(f, {vfp_need_t::zvfh, vfp_need_t::misa_f, vfp_need_t::misa_d});
}

template <class C>
reg_t insn_vfwcvt_f_x_v(C& c) {
  return vec_run(c, vwork_vfwcvt_f_x_v);
}
