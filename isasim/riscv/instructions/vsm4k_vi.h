// vsm4k.vi: four SM4 round keys from the four before them, constants CK[4 rnd] to CK[4 rnd + 3]
#pragma once

#include "riscv/instructions/vector_crypto.h"

[[gnu::noinline]] inline void vwork_vsm4k_vi(vframe_t& f) {
  const unsigned rnd = unsigned(f.uimm5()) & 7;
  eg_run<eg_words_t>(f, {false, false, false}, [&](reg_t n, const eg_words_t&) {
    const eg_words_t k = eg_get<eg_words_t>(f, f.vs2, n);
    const uint32_t* ck = &SM4_CK[4 * rnd];
    eg_words_t r;
    r[0] = k[0] ^ sm4_t_key(k[1] ^ k[2] ^ k[3] ^ ck[0]);
    r[1] = k[1] ^ sm4_t_key(k[2] ^ k[3] ^ r[0] ^ ck[1]);
    r[2] = k[2] ^ sm4_t_key(k[3] ^ r[0] ^ r[1] ^ ck[2]);
    r[3] = k[3] ^ sm4_t_key(r[0] ^ r[1] ^ r[2] ^ ck[3]);
    eg_put(f, f.vd, n, r);
  });
}

template <class C>
reg_t insn_vsm4k_vi(C& c) {
  return vec_run(c, vwork_vsm4k_vi);
}
