// vaesdm.vv: a middle decryption round on each group of vd (InvShiftRows, InvSubBytes, AddRoundKey,
// InvMixColumns), round key group n of vs2
#pragma once

#include "riscv/instructions/vector_crypto.h"

[[gnu::noinline]] inline void vwork_vaesdm_vv(vframe_t& f) {
  aes_round(f, false, [](eg_bytes_t& s, const eg_bytes_t& k) {
    aes_shift_rows<false>(s);
    aes_sub_bytes(s, AES_DEC_SBOX);
    aes_add_round_key(s, k);
    aes_mix_columns<false>(s);
  });
}

template <class C>
reg_t insn_vaesdm_vv(C& c) {
  return vec_run(c, vwork_vaesdm_vv);
}
