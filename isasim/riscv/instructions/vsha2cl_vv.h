// vsha2cl.vv: two compression rounds with the words M0, then M1 of vs1; vd (h, g, d, c) and vs2 (f,
// e, b, a) in, the new (f, e, b, a) out
#pragma once

#include "riscv/instructions/vector_crypto.h"

[[gnu::noinline]] inline void vwork_vsha2cl_vv(vframe_t& f) {
  sha2_run(f, [&](reg_t n, const auto& tag) {
    using EG = std::decay_t<decltype(tag)>;
    sha2_two_rounds<EG, 0>(f, n);
  });
}

template <class C>
reg_t insn_vsha2cl_vv(C& c) {
  return vec_run(c, vwork_vsha2cl_vv);
}
