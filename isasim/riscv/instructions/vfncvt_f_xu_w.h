// vfncvt.f.xu.w: vd[i] = the unsigned 2*SEW integer vs2[i] as floating point, rounded by frm
#pragma once

#include "riscv/instructions/vector_fp_conv.h"

[[gnu::noinline]] inline void vwork_vfncvt_f_xu_w(vframe_t& f) {
  vfp_nconvert<vcvt_t::f_xu>(f, {vfp_need_t::never, vfp_need_t::zvfh, vfp_need_t::misa_f});
}

template <class C>
reg_t insn_vfncvt_f_xu_w(C& c) {
  return vec_run(c, vwork_vfncvt_f_xu_w);
}
