// vgmul.vv: vd = vd * vs2 in GF(2^128), per group
#pragma once

#include "riscv/instructions/vector_crypto.h"

[[gnu::noinline]] inline void vwork_vgmul_vv(vframe_t& f) {
  // The lambda ignores the words eg_run hands in and rereads vd and vs2 at group n.
  eg_run<eg_words_t>(f, {false, false, false}, [&](reg_t n, const eg_words_t&) {
    const eg_words_t y = eg_get<eg_words_t>(f, f.vd, n);
    const eg_words_t h = eg_get<eg_words_t>(f, f.vs2, n);
    // Unlike vghsh.vv, no vs1 is XORed in, and the product overwrites vd group n.
    eg_put(f, f.vd, n, u128_words(gcm_mul(words_u128(y), words_u128(h))));
  });
}

template <class C>
reg_t insn_vgmul_vv(C& c) {
  return vec_run(c, vwork_vgmul_vv);
}
