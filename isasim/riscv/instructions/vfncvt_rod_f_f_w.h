// vfncvt.rod.f.f.w: vd[i] = the 2*SEW value vs2[i] rounded to odd to the format of SEW
#pragma once

#include "riscv/instructions/vector_fp_conv.h"

[[gnu::noinline]] inline void vwork_vfncvt_rod_f_f_w(vframe_t& f) {
  vfp_nconvert<vcvt_t::rod_f_f>(f, {vfp_need_t::never, vfp_need_t::zvfh, vfp_need_t::misa_f});
}

template <class C>
reg_t insn_vfncvt_rod_f_f_w(C& c) {
  return vec_run(c, vwork_vfncvt_rod_f_f_w);
}
