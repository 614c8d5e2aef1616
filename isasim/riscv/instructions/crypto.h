// What the cryptography instructions share: the SHA-2 and SM3 functions,
// GF(2^8) multiplication, the AES and SM4 substitution tables and the AES
// round constants (the register forms and rotations are bitmanip.h's).
#pragma once

#include <array>
#include <cstdint>

#include "riscv/instructions/bitmanip.h"
#include "riscv/instructions/insn_ctx.h"

// The byte-select field (instruction bits 31:30).
template <class C>
unsigned crypto_bs(const C& c) {
  return c.insn.bs();
}

// The SHA-2 functions of the message schedule and the compression rounds
// (SHA-256 on 32-bit words, SHA-512 on 64-bit words).
constexpr uint32_t sha256_sig0(uint32_t x) { return rotr32(x, 7) ^ rotr32(x, 18) ^ (x >> 3); }
constexpr uint32_t sha256_sig1(uint32_t x) { return rotr32(x, 17) ^ rotr32(x, 19) ^ (x >> 10); }
constexpr uint32_t sha256_sum0(uint32_t x) { return rotr32(x, 2) ^ rotr32(x, 13) ^ rotr32(x, 22); }
constexpr uint32_t sha256_sum1(uint32_t x) { return rotr32(x, 6) ^ rotr32(x, 11) ^ rotr32(x, 25); }
constexpr uint64_t sha512_sig0(uint64_t x) { return rotr64(x, 1) ^ rotr64(x, 8) ^ (x >> 7); }
constexpr uint64_t sha512_sig1(uint64_t x) { return rotr64(x, 19) ^ rotr64(x, 61) ^ (x >> 6); }
constexpr uint64_t sha512_sum0(uint64_t x) { return rotr64(x, 28) ^ rotr64(x, 34) ^ rotr64(x, 39); }
constexpr uint64_t sha512_sum1(uint64_t x) { return rotr64(x, 14) ^ rotr64(x, 18) ^ rotr64(x, 41); }

// The SM3 permutations.
constexpr uint32_t sm3_p0(uint32_t x) { return x ^ rotl32(x, 9) ^ rotl32(x, 17); }
constexpr uint32_t sm3_p1(uint32_t x) { return x ^ rotl32(x, 15) ^ rotl32(x, 23); }

// Multiplication in GF(2^8) modulo x^8 + x^4 + x^3 + x + 1.
constexpr uint8_t gf_xtime(uint8_t a) { return uint8_t((a << 1) ^ ((a & 0x80) ? 0x1b : 0)); }
constexpr uint8_t gf_mul(uint8_t a, uint8_t b) {
  uint8_t r = 0;
  for (; b; b >>= 1, a = gf_xtime(a))
    if (b & 1) r ^= a;
  return r;
}

// The AES S-box: the multiplicative inverse in GF(2^8) followed by the
// affine transformation with constant 0x63, tabulated once at compile time.
constexpr std::array<uint8_t, 256> make_aes_enc_sbox() {
  std::array<uint8_t, 256> s{};
  for (unsigned x = 0; x < 256; x++) {
    uint8_t inv = 0;
    for (unsigned y = 1; y < 256 && x; y++)
      if (gf_mul(uint8_t(x), uint8_t(y)) == 1) inv = uint8_t(y);
    uint8_t b = inv;
    uint8_t r = 0x63;
    for (unsigned k = 0; k < 5; k++) r ^= uint8_t((b << k) | (b >> ((8 - k) % 8)));
    s[x] = r;
  }
  return s;
}
constexpr std::array<uint8_t, 256> make_aes_dec_sbox(const std::array<uint8_t, 256>& enc) {
  std::array<uint8_t, 256> s{};
  for (unsigned x = 0; x < 256; x++) s[enc[x]] = uint8_t(x);
  return s;
}
inline constexpr std::array<uint8_t, 256> AES_ENC_SBOX = make_aes_enc_sbox();
inline constexpr std::array<uint8_t, 256> AES_DEC_SBOX = make_aes_dec_sbox(AES_ENC_SBOX);
static_assert(AES_ENC_SBOX[0x00] == 0x63 && AES_ENC_SBOX[0x53] == 0xed &&
              AES_ENC_SBOX[0xff] == 0x16);

// Round constants of the key schedule, by round number 0 to 9.
inline constexpr uint8_t AES_RCON[10] = {0x01, 0x02, 0x04, 0x08, 0x10,
                                         0x20, 0x40, 0x80, 0x1b, 0x36};

// The SM4 S-box.
inline constexpr uint8_t sm4_sbox[256] = {
    0xd6, 0x90, 0xe9, 0xfe, 0xcc, 0xe1, 0x3d, 0xb7, 0x16, 0xb6, 0x14, 0xc2, 0x28, 0xfb, 0x2c, 0x05,
    0x2b, 0x67, 0x9a, 0x76, 0x2a, 0xbe, 0x04, 0xc3, 0xaa, 0x44, 0x13, 0x26, 0x49, 0x86, 0x06, 0x99,
    0x9c, 0x42, 0x50, 0xf4, 0x91, 0xef, 0x98, 0x7a, 0x33, 0x54, 0x0b, 0x43, 0xed, 0xcf, 0xac, 0x62,
    0xe4, 0xb3, 0x1c, 0xa9, 0xc9, 0x08, 0xe8, 0x95, 0x80, 0xdf, 0x94, 0xfa, 0x75, 0x8f, 0x3f, 0xa6,
    0x47, 0x07, 0xa7, 0xfc, 0xf3, 0x73, 0x17, 0xba, 0x83, 0x59, 0x3c, 0x19, 0xe6, 0x85, 0x4f, 0xa8,
    0x68, 0x6b, 0x81, 0xb2, 0x71, 0x64, 0xda, 0x8b, 0xf8, 0xeb, 0x0f, 0x4b, 0x70, 0x56, 0x9d, 0x35,
    0x1e, 0x24, 0x0e, 0x5e, 0x63, 0x58, 0xd1, 0xa2, 0x25, 0x22, 0x7c, 0x3b, 0x01, 0x21, 0x78, 0x87,
    0xd4, 0x00, 0x46, 0x57, 0x9f, 0xd3, 0x27, 0x52, 0x4c, 0x36, 0x02, 0xe7, 0xa0, 0xc4, 0xc8, 0x9e,
    0xea, 0xbf, 0x8a, 0xd2, 0x40, 0xc7, 0x38, 0xb5, 0xa3, 0xf7, 0xf2, 0xce, 0xf9, 0x61, 0x15, 0xa1,
    0xe0, 0xae, 0x5d, 0xa4, 0x9b, 0x34, 0x1a, 0x55, 0xad, 0x93, 0x32, 0x30, 0xf5, 0x8c, 0xb1, 0xe3,
    0x1d, 0xf6, 0xe2, 0x2e, 0x82, 0x66, 0xca, 0x60, 0xc0, 0x29, 0x23, 0xab, 0x0d, 0x53, 0x4e, 0x6f,
    0xd5, 0xdb, 0x37, 0x45, 0xde, 0xfd, 0x8e, 0x2f, 0x03, 0xff, 0x6a, 0x72, 0x6d, 0x6c, 0x5b, 0x51,
    0x8d, 0x1b, 0xaf, 0x92, 0xbb, 0xdd, 0xbc, 0x7f, 0x11, 0xd9, 0x5c, 0x41, 0x1f, 0x10, 0x5a, 0xd8,
    0x0a, 0xc1, 0x31, 0x88, 0xa5, 0xcd, 0x7b, 0xbd, 0x2d, 0x74, 0xd0, 0x12, 0xb8, 0xe5, 0xb4, 0xb0,
    0x89, 0x69, 0x97, 0x4a, 0x0c, 0x96, 0x77, 0x7e, 0x65, 0xb9, 0xf1, 0x09, 0xc5, 0x6e, 0xc6, 0x84,
    0x18, 0xf0, 0x7d, 0xec, 0x3a, 0xdc, 0x4d, 0x20, 0x79, 0xee, 0x5f, 0x3e, 0xd7, 0xcb, 0x39, 0x48,
};

// One MixColumns / InvMixColumns column (byte 0 in bits 7:0).
constexpr uint32_t aes_mix_column(uint32_t col) {
  uint8_t a[4], r[4];
  for (int i = 0; i < 4; i++) a[i] = uint8_t(col >> (8 * i));
  for (int i = 0; i < 4; i++)
    r[i] = uint8_t(gf_mul(a[i], 2) ^ gf_mul(a[(i + 1) % 4], 3) ^ a[(i + 2) % 4] ^ a[(i + 3) % 4]);
  return uint32_t(r[0]) | (uint32_t(r[1]) << 8) | (uint32_t(r[2]) << 16) | (uint32_t(r[3]) << 24);
}
constexpr uint32_t aes_inv_mix_column(uint32_t col) {
  uint8_t a[4], r[4];
  for (int i = 0; i < 4; i++) a[i] = uint8_t(col >> (8 * i));
  for (int i = 0; i < 4; i++)
    r[i] = uint8_t(gf_mul(a[i], 0x0e) ^ gf_mul(a[(i + 1) % 4], 0x0b) ^
                   gf_mul(a[(i + 2) % 4], 0x0d) ^ gf_mul(a[(i + 3) % 4], 0x09));
  return uint32_t(r[0]) | (uint32_t(r[1]) << 8) | (uint32_t(r[2]) << 16) | (uint32_t(r[3]) << 24);
}

// The low 64 bits of (Inv)ShiftRows then (Inv)SubBytes of the state
// rs2 : rs1, optionally followed by (Inv)MixColumns of both columns.
template <bool ENC, bool MIX>
uint64_t aes64_round(uint64_t rs1, uint64_t rs2) {
  static constexpr unsigned fwd[8] = {0, 5, 10, 15, 4, 9, 14, 3};
  static constexpr unsigned inv[8] = {0, 13, 10, 7, 4, 1, 14, 11};
  uint64_t r = 0;
  for (unsigned i = 0; i < 8; i++) {
    const unsigned j = ENC ? fwd[i] : inv[i];
    const uint8_t byte = uint8_t((j < 8 ? rs1 >> (8 * j) : rs2 >> (8 * (j - 8))) & 0xff);
    r |= uint64_t(ENC ? AES_ENC_SBOX[byte] : AES_DEC_SBOX[byte]) << (8 * i);
  }
  if constexpr (MIX) {
    const auto mix = ENC ? aes_mix_column : aes_inv_mix_column;
    r = uint64_t(mix(uint32_t(r))) | (uint64_t(mix(uint32_t(r >> 32))) << 32);
  }
  return r;
}

// The rv32 AES step: byte bs of rs2 substituted, optionally expanded into a
// (Inv)MixColumns column, rotated into place and XORed into rs1's low word.
template <bool ENC, bool MIX>
uint32_t aes32_step(uint32_t rs1, uint32_t rs2, unsigned bs) {
  const uint8_t s = (ENC ? AES_ENC_SBOX : AES_DEC_SBOX)[(rs2 >> (8 * bs)) & 0xff];
  uint32_t u = s;
  if constexpr (MIX) {
    if constexpr (ENC)
      u = uint32_t(gf_mul(s, 2)) | (uint32_t(s) << 8) | (uint32_t(s) << 16) |
          (uint32_t(gf_mul(s, 3)) << 24);
    else
      u = uint32_t(gf_mul(s, 0x0e)) | (uint32_t(gf_mul(s, 0x09)) << 8) |
          (uint32_t(gf_mul(s, 0x0d)) << 16) | (uint32_t(gf_mul(s, 0x0b)) << 24);
  }
  return rs1 ^ rotl32(u, 8 * bs);
}

// The SM4 step: byte bs of rs2 through the S-box, the linear transform of
// encryption (ED) or of the key schedule, rotated and XORed into rs1.
template <bool ED>
uint32_t sm4_step(uint32_t rs1, uint32_t rs2, unsigned bs) {
  const uint32_t x = sm4_sbox[(rs2 >> (8 * bs)) & 0xff];
  uint32_t y;
  if constexpr (ED)
    y = x ^ (x << 8) ^ (x << 2) ^ (x << 18) ^ ((x & 0x3f) << 26) ^ ((x & 0xc0) << 10);
  else
    y = x ^ ((x & 0x07) << 29) ^ ((x & 0xfe) << 7) ^ ((x & 0x01) << 23) ^ ((x & 0xf8) << 13);
  return rs1 ^ rotl32(y, 8 * bs);
}
