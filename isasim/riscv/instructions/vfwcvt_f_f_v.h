// vfwcvt.f.f.v: vd[i] = vs2[i] widened exactly to the format of 2*SEW
#pragma once

#include "riscv/instructions/vector_fp_conv.h"

[[gnu::noinline]] inline void vwork_vfwcvt_f_f_v(vframe_t& f) {
  vfp_wconvert<vcvt_t::f_f>(f, {vfp_need_t::never, vfp_need_t::zvfhmin, vfp_need_t::misa_d});
}

template <class C>
reg_t insn_vfwcvt_f_f_v(C& c) {
  return vec_run(c, vwork_vfwcvt_f_f_v);
}
