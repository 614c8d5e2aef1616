// vaesdf.vv: the last decryption round on each group of vd (InvShiftRows, InvSubBytes,
// AddRoundKey), round key group n of vs2
#pragma once

#include "riscv/instructions/vector_crypto.h"

[[gnu::noinline]] inline void vwork_vaesdf_vv(vframe_t& f) {
  aes_round(f, false, [](eg_bytes_t& s, const eg_bytes_t& k) {
    aes_shift_rows<false>(s);
    aes_sub_bytes(s, AES_DEC_SBOX);
    aes_add_round_key(s, k);
  });
}

template <class C>
reg_t insn_vaesdf_vv(C& c) {
  return vec_run(c, vwork_vaesdf_vv);
}
