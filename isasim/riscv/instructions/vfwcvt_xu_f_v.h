// vfwcvt.xu.f.v: vd[i] = vs2[i] as an unsigned integer of 2*SEW, rounded by frm, saturating
#pragma once

#include "riscv/instructions/vector_fp_conv.h"

[[gnu::noinline]] inline void vwork_vfwcvt_xu_f_v(vframe_t& f) {
  vfp_wconvert<vcvt_t::xu_f>(f, {vfp_need_t::never, vfp_need_t::zvfh, vfp_need_t::misa_f});
}

template <class C>
reg_t insn_vfwcvt_xu_f_v(C& c) {
  return vec_run(c, vwork_vfwcvt_xu_f_v);
}
