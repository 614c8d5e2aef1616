// vmseq.vi: mask bit i of vd = vs2[i] = simm5
#pragma once

#include "riscv/instructions/vector_int.h"

[[gnu::noinline]] inline void vwork_vmseq_vi(vframe_t& f) {
  compare_into_mask<true, vop_t::vi>(f, [](auto a, auto o) { return a == o; });
}

template <class C>
reg_t insn_vmseq_vi(C& c) {
  return vec_run(c, vwork_vmseq_vi);
}
