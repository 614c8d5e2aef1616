// vaesz.vs: the round-0 key addition: group 0 of vs2 XORed into every group of vd
#pragma once

#include "riscv/instructions/vector_crypto.h"

[[gnu::noinline]] inline void vwork_vaesz_vs(vframe_t& f) {
  aes_round(f, true, [](eg_bytes_t& s, const eg_bytes_t& k) { aes_add_round_key(s, k); });
}

template <class C>
reg_t insn_vaesz_vs(C& c) {
  return vec_run(c, vwork_vaesz_vs);
}
