// vfncvt.f.f.w: vd[i] = the 2*SEW value vs2[i] rounded by frm to the format of SEW
#pragma once

#include "riscv/instructions/vector_fp_conv.h"

[[gnu::noinline]] inline void vwork_vfncvt_f_f_w(vframe_t& f) {
  vfp_nconvert<vcvt_t::f_f>(f, {vfp_need_t::never, vfp_need_t::zvfhmin, vfp_need_t::misa_d});
}

template <class C>
reg_t insn_vfncvt_f_f_w(C& c) {
  return vec_run(c, vwork_vfncvt_f_f_w);
}
