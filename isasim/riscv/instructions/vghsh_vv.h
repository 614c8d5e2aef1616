// vghsh.vv: one GHASH step per group: vd = (vd XOR vs1) * vs2 in GF(2^128)
#pragma once

#include "riscv/instructions/vector_crypto.h"

[[gnu::noinline]] inline void vwork_vghsh_vv(vframe_t& f) {
  eg_run<eg_words_t>(f, {false, false, true}, [&](reg_t n, const eg_words_t&) {
    const eg_words_t y = eg_get<eg_words_t>(f, f.vd, n);
    const eg_words_t x = eg_get<eg_words_t>(f, f.vs1, n);
    const eg_words_t h = eg_get<eg_words_t>(f, f.vs2, n);
    eg_put(f, f.vd, n, u128_words(gcm_mul(words_u128(y) ^ words_u128(x), words_u128(h))));
  });
}

template <class C>
reg_t insn_vghsh_vv(C& c) {
  return vec_run(c, vwork_vghsh_vv);
}
