// vfclass.v: vd[i] = the 10-bit class mask of vs2[i], zero-extended to SEW
#pragma once

#include "riscv/instructions/vector_fp_frame.h"

[[gnu::noinline]] inline void vwork_vfclass_v(vframe_t& f) {
  vfp_unary(f, [](auto L, auto a) { return fp_from_bits<decltype(a)>(L.classify(a)); });
}

template <class C>
reg_t insn_vfclass_v(C& c) {
  return vec_run(c, vwork_vfclass_v);
}
