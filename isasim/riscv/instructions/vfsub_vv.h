// vfsub.vv: vd[i] = vs2[i] - vs1[i], rounded by frm
#pragma once

#include "riscv/instructions/vector_fp_frame.h"

[[gnu::noinline]] inline void vwork_vfsub_vv(vframe_t& f) {
  vfp_single_width<vfop_t::vv>(f, [](auto L, auto a, auto o, auto) { return L.sub(a, o); });
}

template <class C>
reg_t insn_vfsub_vv(C& c) {
  return vec_run(c, vwork_vfsub_vv);
}
