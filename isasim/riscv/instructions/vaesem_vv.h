// vaesem.vv: a middle encryption round on each group of vd (SubBytes, ShiftRows, MixColumns,
// AddRoundKey), round key group n of vs2
#pragma once

#include "riscv/instructions/vector_crypto.h"

[[gnu::noinline]] inline void vwork_vaesem_vv(vframe_t& f) {
  aes_round(f, false, [](eg_bytes_t& s, const eg_bytes_t& k) {
    aes_sub_bytes(s, AES_ENC_SBOX);
    aes_shift_rows<true>(s);
    aes_mix_columns<true>(s);
    aes_add_round_key(s, k);
  });
}

template <class C>
reg_t insn_vaesem_vv(C& c) {
  return vec_run(c, vwork_vaesem_vv);
}
