// The vector cryptography instructions work on element groups: EGS
// consecutive SEW-bit elements taken together as one EGW-bit value (an AES
// state, four SHA-2 words, an SM3 state).  This header holds their frame
// (the checks in their order, the register-file limit, the loop over the
// groups from vstart to vl) and the round functions several of them share.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <type_traits>

#include "riscv/instructions/bitmanip.h"
#include "riscv/instructions/crypto.h"
#include "riscv/instructions/vector_frame.h"

// The group types (elements little-endian in the register file).
using eg_words_t = std::array<uint32_t, 4>;   // four 32-bit words, EGW 128
using eg_bytes_t = std::array<uint8_t, 16>;   // sixteen bytes, EGW 128
using eg_dwords_t = std::array<uint64_t, 4>;  // four 64-bit words, EGW 256
using eg_words8_t = std::array<uint32_t, 8>;  // eight 32-bit words, EGW 256

// How an instruction uses its operand fields.
struct eg_form_t {
  bool vd_ne_vs2;  // vd and vs2 must name different registers
  bool vs_form;    // vs2 holds one element group that serves every group of vd
  bool uses_vs1;   // vs1 names a register group (else opcode bits or an immediate)
};

template <class EG>
EG eg_get(const vframe_t& f, reg_t reg, reg_t n) {
  return f.vu.elt_group<EG>(reg, n);
}
template <class EG>
void eg_put(const vframe_t& f, reg_t reg, reg_t n, const EG& v) {
  f.vu.elt_group<EG>(reg, n, true) = v;
}

// No group an instruction touches may lie past v31: each operand that is a
// register group covers LMUL registers (at least one) from its register;
// the single group of a .vs form's vs2 covers EGW / VLEN registers (at
// least one).  An operand that would run past the file is illegal.
inline void eg_within_file(const vframe_t& f, reg_t egw, const eg_form_t& form) {
  const reg_t group = std::max<reg_t>(1, f.lmul_int());
  const reg_t single = std::max<reg_t>(1, egw / f.vu.VLEN);
  f.require(f.vd + group <= NVPR);
  f.require(f.vs2 + (form.vs_form ? single : group) <= NVPR);
  if (form.uses_vs1) f.require(f.vs1 + group <= NVPR);
}

// The loop: vstart and vl multiples of EGS, vm set; the .vs forms read group
// 0 of vs2 once (only when a group is to be processed); op(n, key) for every
// group n from vstart / EGS to vl / EGS - 1 (key: that copy of group 0, else
// unused); vstart := 0.
template <class EG, class Op>
void eg_groups(const vframe_t& f, const eg_form_t& form, Op op) {
  const reg_t egs = sizeof(EG) / (f.vu.vsew / 8);
  const reg_t vstart = f.vu.vstart->read();
  f.require(vstart % egs == 0);
  const reg_t vl = f.vu.vl->read();
  f.require(vl % egs == 0);
  f.require(f.vm);
  EG key{};
  if (form.vs_form && vstart / egs < vl / egs) key = eg_get<EG>(f, f.vs2, 0);
  for (reg_t n = vstart / egs; n < vl / egs; ++n) op(n, key);
  f.epilogue();
}

// The frame of every crypto instruction but SHA-2: the prologue without its
// SEW test, the configuration entry, the extension bit, SEW 32, VLEN * LMUL
// at least EGW, vd != vs2 where the form asks, the register-file limit,
// then the loop.
template <class EG, class Op>
void eg_run(const vframe_t& f, const eg_form_t& form, Op op) {
  constexpr reg_t egw = 8 * sizeof(EG);
  f.prologue(false);
  f.config_entry();
  f.require_column();
  f.require(f.vu.vsew == 32);
  f.require(float(f.vu.VLEN) * f.lmul() >= float(egw));
  if (form.vd_ne_vs2) f.require(f.vd != f.vs2);
  eg_within_file(f, egw, form);
  eg_groups<EG>(f, form, op);
}

// ---- GHASH -------------------------------------------------------------------------
// A group of four words as a 128-bit integer, byte 0 least significant.
inline unsigned __int128 words_u128(const eg_words_t& w) {
  unsigned __int128 v = 0;
  for (unsigned k = 0; k < 4; k++) v |= static_cast<unsigned __int128>(w[k]) << (32 * k);
  return v;
}
inline eg_words_t u128_words(unsigned __int128 v) {
  return eg_words_t{uint32_t(v), uint32_t(v >> 32), uint32_t(v >> 64), uint32_t(v >> 96)};
}
inline unsigned __int128 brev8_u128(unsigned __int128 v) {
  return brev8(uint64_t(v)) | (static_cast<unsigned __int128>(brev8(uint64_t(v >> 64))) << 64);
}
// y * h in GF(2^128) modulo x^128 + x^7 + x^2 + x + 1, the blocks in GCM
// order (byte 0 first, the most significant bit of a byte the lowest
// coefficient): with the bits of every byte reversed, coefficient i is bit i.
inline unsigned __int128 gcm_mul(unsigned __int128 y, unsigned __int128 h) {
  const unsigned __int128 s = brev8_u128(y);
  unsigned __int128 hp = brev8_u128(h);
  unsigned __int128 z = 0;
  for (unsigned i = 0; i < 128; i++) {
    if ((s >> i) & 1) z ^= hp;
    const bool carry = (hp >> 127) & 1;
    hp <<= 1;
    if (carry) hp ^= 0x87;
  }
  return brev8_u128(z);
}

// ---- AES ---------------------------------------------------------------------------
// The state is sixteen bytes in register order: byte 4c + r is row r of
// column c.
inline void aes_sub_bytes(eg_bytes_t& s, const std::array<uint8_t, 256>& box) {
  for (auto& b : s) b = box[b];
}
// Row r rotated left by r (ENC), or right by r.
template <bool ENC>
void aes_shift_rows(eg_bytes_t& s) {
  const eg_bytes_t old = s;
  for (unsigned c = 0; c < 4; c++)
    for (unsigned r = 0; r < 4; r++) s[r + 4 * c] = old[r + 4 * ((ENC ? c + r : c + 4 - r) % 4)];
}
template <bool ENC>
void aes_mix_columns(eg_bytes_t& s) {
  for (unsigned c = 0; c < 4; c++) {
    uint32_t col = 0;
    for (unsigned r = 0; r < 4; r++) col |= uint32_t(s[4 * c + r]) << (8 * r);
    col = ENC ? aes_mix_column(col) : aes_inv_mix_column(col);
    for (unsigned r = 0; r < 4; r++) s[4 * c + r] = uint8_t(col >> (8 * r));
  }
}
inline void aes_add_round_key(eg_bytes_t& s, const eg_bytes_t& k) {
  for (unsigned j = 0; j < 16; j++) s[j] ^= k[j];
}
// SubWord: the S-box on each byte of a key-schedule word.
inline uint32_t aes_sub_word(uint32_t w) {
  uint32_t r = 0;
  for (unsigned i = 0; i < 4; i++) r |= uint32_t(AES_ENC_SBOX[(w >> (8 * i)) & 0xff]) << (8 * i);
  return r;
}

// The round instructions: group n of vd as the state through step(state,
// key); the key is group n of vs2 (.vv) or group 0 of vs2 (.vs, and then
// vd must differ from vs2).
template <class Step>
void aes_round(const vframe_t& f, bool vs_form, Step step) {
  eg_run<eg_bytes_t>(f, {vs_form, vs_form, false}, [&](reg_t n, const eg_bytes_t& key) {
    eg_bytes_t s = eg_get<eg_bytes_t>(f, f.vd, n);
    const eg_bytes_t k = vs_form ? key : eg_get<eg_bytes_t>(f, f.vs2, n);
    step(s, k);
    eg_put(f, f.vd, n, s);
  });
}

// ---- SHA-2 -------------------------------------------------------------------------
template <class W>
W sha2_sum0(W x) {
  if constexpr (sizeof(W) == 4)
    return sha256_sum0(x);
  else
    return sha512_sum0(x);
}
template <class W>
W sha2_sum1(W x) {
  if constexpr (sizeof(W) == 4)
    return sha256_sum1(x);
  else
    return sha512_sum1(x);
}
template <class W>
W sha2_sig0(W x) {
  if constexpr (sizeof(W) == 4)
    return sha256_sig0(x);
  else
    return sha512_sig0(x);
}
template <class W>
W sha2_sig1(W x) {
  if constexpr (sizeof(W) == 4)
    return sha256_sig1(x);
  else
    return sha512_sig1(x);
}

// The SHA-2 frame: SEW 32 or 64 and vd clear of vs1 and vs2 before the
// configuration entry; then the extension (Zvknha or Zvknhb at SEW 32,
// Zvknhb at SEW 64), VLEN * LMUL at least EGW (four words), the
// register-file limit and the loop over groups of four SEW-bit words.
// op(n, group tag) runs at the word width of SEW.
template <class Op>
void sha2_run(const vframe_t& f, Op op) {
  const bool wide = f.vu.vsew == 64;
  f.require(f.vu.vsew == 32 || wide);
  f.require(f.vd != f.vs1);
  f.require(f.vd != f.vs2);
  f.prologue(false);
  f.config_entry();
  f.require_column();                                       // Zvknha or Zvknhb
  if (wide) f.require(f.p->extension_enabled(EXT_ZVKNHB));  // SEW 64: Zvknhb only
  const reg_t egw = wide ? 256 : 128;
  f.require(float(f.vu.VLEN) * f.lmul() >= float(egw));
  const eg_form_t form{false, false, true};
  eg_within_file(f, egw, form);
  if (wide)
    eg_groups<eg_dwords_t>(f, form, op);
  else
    eg_groups<eg_words_t>(f, form, op);
}

// Two compression rounds with the message-plus-constant words FIRST and
// FIRST + 1 of vs1: vd holds (h, g, d, c), vs2 (f, e, b, a); vd := the new
// (f, e, b, a).  The inputs are read (vd, vs1, vs2) before vd is written.
template <class EG, unsigned FIRST>
void sha2_two_rounds(const vframe_t& f, reg_t n) {
  using W = typename EG::value_type;
  const EG hgdc = eg_get<EG>(f, f.vd, n);
  const EG m = eg_get<EG>(f, f.vs1, n);
  const EG feba = eg_get<EG>(f, f.vs2, n);
  W a = feba[3], b = feba[2], c = hgdc[3], d = hgdc[2];
  W e = feba[1], ff = feba[0], g = hgdc[1], h = hgdc[0];
  for (unsigned r = 0; r < 2; r++) {
    const W t1 = W(h + sha2_sum1(e) + W((e & ff) ^ (~e & g)) + m[FIRST + r]);
    const W t2 = W(sha2_sum0(a) + W((a & b) ^ (a & c) ^ (b & c)));
    h = g;
    g = ff;
    ff = e;
    e = W(d + t1);
    d = c;
    c = b;
    b = a;
    a = W(t1 + t2);
  }
  eg_put(f, f.vd, n, EG{ff, e, b, a});
}

// ---- SM4 ---------------------------------------------------------------------------
// The key-schedule constants CK0 to CK31: byte j of CKi (byte 0 most
// significant) is (4i + j) * 7 mod 256.
constexpr std::array<uint32_t, 32> make_sm4_ck() {
  std::array<uint32_t, 32> ck{};
  for (unsigned i = 0; i < 32; i++)
    for (unsigned j = 0; j < 4; j++) ck[i] |= uint32_t(((4 * i + j) * 7) % 256) << (8 * (3 - j));
  return ck;
}
inline constexpr std::array<uint32_t, 32> SM4_CK = make_sm4_ck();
static_assert(SM4_CK[0] == 0x00070e15 && SM4_CK[31] == 0x646b7279);

inline uint32_t sm4_tau(uint32_t x) {
  uint32_t r = 0;
  for (unsigned i = 0; i < 4; i++) r |= uint32_t(sm4_sbox[(x >> (8 * i)) & 0xff]) << (8 * i);
  return r;
}
// T of the cipher rounds and T' of the key schedule.
inline uint32_t sm4_t(uint32_t x) {
  const uint32_t b = sm4_tau(x);
  return b ^ rotl32(b, 2) ^ rotl32(b, 10) ^ rotl32(b, 18) ^ rotl32(b, 24);
}
inline uint32_t sm4_t_key(uint32_t x) {
  const uint32_t b = sm4_tau(x);
  return b ^ rotl32(b, 13) ^ rotl32(b, 23);
}

// Four cipher rounds on the words of group n of vd, with the round keys of
// group n of vs2 (.vv) or group 0 of vs2 (.vs).
inline void sm4_rounds(const vframe_t& f, bool vs_form) {
  eg_run<eg_words_t>(f, {vs_form, vs_form, false}, [&](reg_t n, const eg_words_t& key) {
    const eg_words_t x = eg_get<eg_words_t>(f, f.vd, n);
    const eg_words_t rk = vs_form ? key : eg_get<eg_words_t>(f, f.vs2, n);
    const uint32_t x4 = x[0] ^ sm4_t(x[1] ^ x[2] ^ x[3] ^ rk[0]);
    const uint32_t x5 = x[1] ^ sm4_t(x[2] ^ x[3] ^ x4 ^ rk[1]);
    const uint32_t x6 = x[2] ^ sm4_t(x[3] ^ x4 ^ x5 ^ rk[2]);
    const uint32_t x7 = x[3] ^ sm4_t(x4 ^ x5 ^ x6 ^ rk[3]);
    eg_put(f, f.vd, n, eg_words_t{x4, x5, x6, x7});
  });
}

// ---- SM3 ---------------------------------------------------------------------------
// An SM3 word is its element with the bytes reversed (the standard's
// big-endian byte string lies in the register in memory order); results go
// back the same way.
inline uint32_t sm3_word(uint32_t e) { return __builtin_bswap32(e); }

// Compression round r on the state A..H in s[0..7], with the message word w
// and w' = W[r] XOR W[r + 4].
inline void sm3_round(uint32_t s[8], unsigned r, uint32_t w, uint32_t wp) {
  uint32_t &A = s[0], &B = s[1], &C = s[2], &D = s[3], &E = s[4], &F = s[5], &G = s[6], &H = s[7];
  const bool early = r <= 15;
  const uint32_t t = early ? 0x79cc4519 : 0x7a879d8a;
  const uint32_t ss1 = rotl32(rotl32(A, 12) + E + rotl32(t, r % 32), 7);
  const uint32_t ss2 = ss1 ^ rotl32(A, 12);
  const uint32_t ff = early ? A ^ B ^ C : (A & B) | (A & C) | (B & C);
  const uint32_t gg = early ? E ^ F ^ G : (E & F) | (~E & G);
  const uint32_t tt1 = ff + D + ss2 + wp;
  const uint32_t tt2 = gg + H + ss1 + w;
  D = C;
  C = rotl32(B, 9);
  B = A;
  A = tt1;
  H = G;
  G = rotl32(F, 19);
  F = E;
  E = sm3_p0(tt2);
}
