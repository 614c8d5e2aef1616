// vfncvt.xu.f.w: vd[i] = the 2*SEW value vs2[i] as an unsigned integer of SEW, rounded by frm,
// saturating
#pragma once

#include "riscv/instructions/vector_fp_conv.h"

[[gnu::noinline]] inline void vwork_vfncvt_xu_f_w(vframe_t& f) {
  vfp_nconvert<vcvt_t::xu_f>(f, {vfp_need_t::zvfh, vfp_need_t::misa_f, vfp_need_t::misa_d});
}

template <class C>
reg_t insn_vfncvt_xu_f_w(C& c) {
  return vec_run(c, vwork_vfncvt_xu_f_w);
}
