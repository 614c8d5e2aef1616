// vaeskf1.vi: AES-128 round key rnd (uimm bits 3:0) from round key rnd - 1 in vs2
#pragma once

#include "riscv/instructions/vector_crypto.h"

[[gnu::noinline]] inline void vwork_vaeskf1_vi(vframe_t& f) {
  unsigned rnd = unsigned(f.uimm5()) & 0xf;
  if (rnd == 0 || rnd > 10) rnd ^= 8;
  eg_run<eg_words_t>(f, {false, false, false}, [&](reg_t n, const eg_words_t&) {
    const eg_words_t w = eg_get<eg_words_t>(f, f.vs2, n);
    const uint32_t t = aes_sub_word(rotr32(w[3], 8)) ^ AES_RCON[rnd - 1];
    eg_words_t r;
    r[0] = w[0] ^ t;
    r[1] = w[1] ^ r[0];
    r[2] = w[2] ^ r[1];
    r[3] = w[3] ^ r[2];
    eg_put(f, f.vd, n, r);
  });
}

template <class C>
reg_t insn_vaeskf1_vi(C& c) {
  return vec_run(c, vwork_vaeskf1_vi);
}
