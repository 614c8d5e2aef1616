// vmsleu.vi: mask bit i of vd = unsigned vs2[i] <= simm5 (cut to SEW bits, unsigned)
#pragma once

#include "riscv/instructions/vector_int.h"

[[gnu::noinline]] inline void vwork_vmsleu_vi(vframe_t& f) {
  compare_into_mask<false, vop_t::vi>(f, [](auto a, auto o) { return a <= o; });
}

template <class C>
reg_t insn_vmsleu_vi(C& c) {
  return vec_run(c, vwork_vmsleu_vi);
}
