// vsm3me.vv: SM3 message words W[j] to W[j+7] from W[j-16] .. W[j-9] in vs1 and W[j-8] .. W[j-1] in
// vs2
#pragma once

#include "riscv/instructions/vector_crypto.h"

[[gnu::noinline]] inline void vwork_vsm3me_vv(vframe_t& f) {
  eg_run<eg_words8_t>(f, {true, false, true}, [&](reg_t n, const eg_words8_t&) {
    const eg_words8_t lo = eg_get<eg_words8_t>(f, f.vs1, n);
    const eg_words8_t hi = eg_get<eg_words8_t>(f, f.vs2, n);
    uint32_t w[24];
    for (unsigned k = 0; k < 8; k++) {
      w[k] = sm3_word(lo[k]);
      w[8 + k] = sm3_word(hi[k]);
    }
    eg_words8_t r;
    for (unsigned i = 16; i < 24; i++) {
      w[i] = sm3_p1(w[i - 16] ^ w[i - 9] ^ rotl32(w[i - 3], 15)) ^ rotl32(w[i - 13], 7) ^ w[i - 6];
      r[i - 16] = sm3_word(w[i]);
    }
    eg_put(f, f.vd, n, r);
  });
}

template <class C>
reg_t insn_vsm3me_vv(C& c) {
  return vec_run(c, vwork_vsm3me_vv);
}
