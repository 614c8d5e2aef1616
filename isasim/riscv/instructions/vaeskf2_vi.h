// vaeskf2.vi: AES-256 round key rnd (uimm bits 3:0) from round keys rnd - 2 in vd and rnd - 1 in
// vs2
#pragma once

#include "riscv/instructions/vector_crypto.h"

[[gnu::noinline]] inline void vwork_vaeskf2_vi(vframe_t& f) {
  unsigned rnd = unsigned(f.uimm5()) & 0xf;
  if (rnd < 2 || rnd == 15) rnd ^= 8;
  eg_run<eg_words_t>(f, {false, false, false}, [&](reg_t n, const eg_words_t&) {
    const eg_words_t d = eg_get<eg_words_t>(f, f.vd, n);
    const uint32_t w3 = eg_get<eg_words_t>(f, f.vs2, n)[3];
    const uint32_t t =
        rnd % 2 == 0 ? aes_sub_word(rotr32(w3, 8)) ^ AES_RCON[rnd / 2 - 1] : aes_sub_word(w3);
    eg_words_t r;
    r[0] = d[0] ^ t;
    r[1] = d[1] ^ r[0];
    r[2] = d[2] ^ r[1];
    r[3] = d[3] ^ r[2];
    eg_put(f, f.vd, n, r);
  });
}

template <class C>
reg_t insn_vaeskf2_vi(C& c) {
  return vec_run(c, vwork_vaeskf2_vi);
}
