// vsha2ms.vv: message-schedule words W[t] to W[t+3] from the sixteen before them in vd, vs2 and vs1
#pragma once

#include "riscv/instructions/vector_crypto.h"

[[gnu::noinline]] inline void vwork_vsha2ms_vv(vframe_t& f) {
  sha2_run(f, [&](reg_t n, const auto& tag) {
    using EG = std::decay_t<decltype(tag)>;
    using W = typename EG::value_type;
    const EG d = eg_get<EG>(f, f.vd, n);    // W[t-16] .. W[t-13]
    const EG s1 = eg_get<EG>(f, f.vs1, n);  // W[t-4] .. W[t-1]
    const EG s2 = eg_get<EG>(f, f.vs2, n);  // W[t-12], W[t-7], W[t-6], W[t-5]
    EG w;
    w[0] = W(sha2_sig1(s1[2]) + s2[1] + sha2_sig0(d[1]) + d[0]);
    w[1] = W(sha2_sig1(s1[3]) + s2[2] + sha2_sig0(d[2]) + d[1]);
    w[2] = W(sha2_sig1(w[0]) + s2[3] + sha2_sig0(d[3]) + d[2]);
    w[3] = W(sha2_sig1(w[1]) + s1[0] + sha2_sig0(s2[0]) + d[3]);
    eg_put(f, f.vd, n, w);
  });
}

template <class C>
reg_t insn_vsha2ms_vv(C& c) {
  return vec_run(c, vwork_vsha2ms_vv);
}
