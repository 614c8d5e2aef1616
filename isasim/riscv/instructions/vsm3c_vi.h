// vsm3c.vi: SM3 compression rounds 2 uimm and 2 uimm + 1 on each group of vd, message words from
// vs2
#pragma once

#include "riscv/instructions/vector_crypto.h"

[[gnu::noinline]] inline void vwork_vsm3c_vi(vframe_t& f) {
  const unsigned j = 2 * unsigned(f.uimm5());
  eg_run<eg_words8_t>(f, {true, false, false}, [&](reg_t n, const eg_words8_t&) {
    const eg_words8_t v = eg_get<eg_words8_t>(f, f.vd, n);
    const eg_words8_t m = eg_get<eg_words8_t>(f, f.vs2, n);
    uint32_t s[8];
    for (unsigned k = 0; k < 8; k++) s[k] = sm3_word(v[k]);
    sm3_round(s, j, sm3_word(m[0]), sm3_word(m[0]) ^ sm3_word(m[4]));
    sm3_round(s, j + 1, sm3_word(m[1]), sm3_word(m[1]) ^ sm3_word(m[5]));
    eg_words8_t r;
    for (unsigned k = 0; k < 8; k++) r[k] = sm3_word(s[k]);
    eg_put(f, f.vd, n, r);
  });
}

template <class C>
reg_t insn_vsm3c_vi(C& c) {
  return vec_run(c, vwork_vsm3c_vi);
}
