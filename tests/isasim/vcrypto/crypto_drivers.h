// The vector crypto instructions driven through a hart the way software
// chains them: AES key expansion and block encryption and decryption, the
// SHA-2 and SM3 compression of one block, the SM4 key schedule and block
// cipher, GHASH.  The encodings are worked from the extensions' encoding
// tables; the SHA-2 constants come from their definition (the fractional
// bits of the square and cube roots of the first primes), through GMP.
#pragma once

#include <gmp.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "vector_fixture.h"

constexpr const char* kCryptoIsa = "rv64gcv_zvkg_zvkned_zvknhb_zvksed_zvksh";

// OP-VE (0x57 | 0x20), funct3 OPMVV; vm is 1 in every valid encoding.
inline uint32_t enc_vk(uint32_t funct6, unsigned vs2, unsigned vs1, unsigned vd, bool vm = true) {
  return (funct6 << 26) | (uint32_t(vm) << 25) | (vs2 << 20) | (vs1 << 15) | (2u << 12) | (vd << 7) | 0x77;
}
namespace vk {
// funct6 of the .vv and .vs unary groups and the vs1 selector within them.
constexpr uint32_t VV = 0x28, VS = 0x29;
constexpr unsigned AESDM = 0, AESDF = 1, AESEM = 2, AESEF = 3, AESZ = 7, SM4R = 16, GMUL = 17;
inline uint32_t vv(unsigned sel, unsigned vd, unsigned vs2) { return enc_vk(VV, vs2, sel, vd); }
inline uint32_t vs(unsigned sel, unsigned vd, unsigned vs2) { return enc_vk(VS, vs2, sel, vd); }
inline uint32_t aeskf1(unsigned vd, unsigned vs2, unsigned uimm) { return enc_vk(0x22, vs2, uimm, vd); }
inline uint32_t aeskf2(unsigned vd, unsigned vs2, unsigned uimm) { return enc_vk(0x2a, vs2, uimm, vd); }
inline uint32_t ghsh(unsigned vd, unsigned vs2, unsigned vs1) { return enc_vk(0x2c, vs2, vs1, vd); }
inline uint32_t sha2ms(unsigned vd, unsigned vs2, unsigned vs1) { return enc_vk(0x2d, vs2, vs1, vd); }
inline uint32_t sha2ch(unsigned vd, unsigned vs2, unsigned vs1) { return enc_vk(0x2e, vs2, vs1, vd); }
inline uint32_t sha2cl(unsigned vd, unsigned vs2, unsigned vs1) { return enc_vk(0x2f, vs2, vs1, vd); }
inline uint32_t sm4k(unsigned vd, unsigned vs2, unsigned uimm) { return enc_vk(0x21, vs2, uimm, vd); }
inline uint32_t sm3me(unsigned vd, unsigned vs2, unsigned vs1) { return enc_vk(0x20, vs2, vs1, vd); }
inline uint32_t sm3c(unsigned vd, unsigned vs2, unsigned uimm) { return enc_vk(0x2b, vs2, uimm, vd); }
}  // namespace vk

using block_t = std::array<uint8_t, 16>;

struct crypto_hart_t : vector_fixture_t {
  explicit crypto_hart_t(const char* isa = kCryptoIsa) : vector_fixture_t(isa) {}

  // SEW 32 (or 64) at the LMUL field given, vl as asked (within VLMAX).
  void sew32(unsigned lmul_field, reg_t vl) { config(vtype_of(2, lmul_field), vl); }
  void sew64(unsigned lmul_field, reg_t vl) { config(vtype_of(3, lmul_field), vl); }

  // Runs bits, which must not trap.
  void exec(uint32_t bits) {
    const auto trap = run(bits);
    if (trap) ADD_FAILURE() << "trap " << trap->cause << " on " << std::hex << bits;
  }

  void put_bytes(unsigned reg, size_t off, const void* p, size_t n) { memcpy(vreg(reg) + off, p, n); }
  void get_bytes(unsigned reg, size_t off, void* p, size_t n) { memcpy(p, vreg(reg) + off, n); }
  template <class W, size_t N>
  void put_words(unsigned reg, const std::array<W, N>& w) { put_bytes(reg, 0, w.data(), sizeof(W) * N); }
  template <class W, size_t N>
  std::array<W, N> words(unsigned reg) {
    std::array<W, N> w;
    get_bytes(reg, 0, w.data(), sizeof(W) * N);
    return w;
  }
};

// ---- AES -------------------------------------------------------------------------------
// The round keys (11 for a 16-byte key, 15 for a 32-byte key) made by
// vaeskf1.vi / vaeskf2.vi, one group each, in v16 onwards.
inline std::vector<block_t> aes_round_keys(crypto_hart_t& h, const uint8_t* key, size_t key_len) {
  h.sew32(0, 4);
  h.put_bytes(16, 0, key, 16);
  const unsigned rounds = key_len == 16 ? 10 : 14;
  if (key_len == 16) {
    for (unsigned r = 1; r <= rounds; r++) h.exec(vk::aeskf1(16 + r, 16 + r - 1, r));
  } else {
    h.put_bytes(17, 0, key + 16, 16);
    for (unsigned r = 2; r <= rounds; r++) {
      memcpy(h.vreg(16 + r), h.vreg(16 + r - 2), 16);  // vd holds round key r - 2
      h.exec(vk::aeskf2(16 + r, 16 + r - 1, r));
    }
  }
  std::vector<block_t> keys(rounds + 1);
  for (unsigned r = 0; r <= rounds; r++) h.get_bytes(16 + r, 0, keys[r].data(), 16);
  return keys;
}

// The LMUL field whose register group holds n groups of 16 bytes.
inline unsigned lmul_for_bytes(crypto_hart_t& h, size_t bytes) {
  unsigned field = 0;
  while (reg_t(h.vu().vlenb) << field < bytes) field++;
  return field;
}

// Encrypts (or decrypts) the blocks, one per element group of v8's register
// group, with the round keys in v16 onwards (as aes_round_keys leaves them):
// the .vs forms take them from there; the .vv forms from v4's group, where
// each key is copied into every group first.
inline std::vector<block_t> aes_crypt(crypto_hart_t& h, const std::vector<block_t>& keys,
                                      const std::vector<block_t>& blocks, bool encrypt, bool vs_form) {
  const size_t n = blocks.size();
  h.sew32(lmul_for_bytes(h, 16 * n), 4 * n);
  for (size_t b = 0; b < n; b++) h.put_bytes(8, 16 * b, blocks[b].data(), 16);
  const unsigned last = unsigned(keys.size() - 1);
  auto step = [&](unsigned sel, unsigned r) {
    if (vs_form) {
      h.exec(vk::vs(sel, 8, 16 + r));
    } else {
      for (size_t b = 0; b < n; b++) h.put_bytes(4, 16 * b, keys[r].data(), 16);
      h.exec(vk::vv(sel, 8, 4));
    }
  };
  if (encrypt) {
    h.exec(vk::vs(vk::AESZ, 8, 16));
    for (unsigned r = 1; r < last; r++) step(vk::AESEM, r);
    step(vk::AESEF, last);
  } else {
    h.exec(vk::vs(vk::AESZ, 8, 16 + last));
    for (unsigned r = last - 1; r >= 1; r--) step(vk::AESDM, r);
    step(vk::AESDF, 0);
  }
  std::vector<block_t> out(n);
  for (size_t b = 0; b < n; b++) h.get_bytes(8, 16 * b, out[b].data(), 16);
  return out;
}

// ---- SHA-2 -----------------------------------------------------------------------------
// The first `bits` fractional bits of the root-th root of each of the
// first count primes.
template <class W>
std::vector<W> root_fraction_bits(unsigned count, unsigned root) {
  constexpr unsigned bits = 8 * sizeof(W);
  std::vector<W> out;
  mpz_t x;
  mpz_init(x);
  for (unsigned p = 2; out.size() < count; p++) {
    bool prime = true;
    for (unsigned d = 2; d * d <= p; d++) prime = prime && p % d != 0;
    if (!prime) continue;
    mpz_set_ui(x, p);
    mpz_mul_2exp(x, x, root * bits);
    mpz_root(x, x, root);
    mpz_fdiv_r_2exp(x, x, bits);
    out.push_back(W(mpz_get_ui(x)));
  }
  mpz_clear(x);
  return out;
}
template <class W>
const std::vector<W>& sha2_k() {
  static const std::vector<W> k = root_fraction_bits<W>(sizeof(W) == 4 ? 64 : 80, 3);
  return k;
}
template <class W>
const std::vector<W>& sha2_iv() {
  static const std::vector<W> iv = root_fraction_bits<W>(8, 2);
  return iv;
}

// The state (a..h) after the compression of one block of sixteen message
// words, the final addition included: vsha2ms for the schedule, vsha2cl /
// vsha2ch pairs for the rounds.  SEW 32 at LMUL 1, SEW 64 at LMUL 2
// (VLEN 128), so the operands sit in even registers.
template <class W>
std::array<W, 8> sha2_compress(crypto_hart_t& h, const std::array<W, 8>& state, const std::array<W, 16>& block) {
  constexpr bool wide = sizeof(W) == 8;
  const unsigned rounds = wide ? 80 : 64;
  if (wide)
    h.sew64(1, 4);
  else
    h.sew32(0, 4);
  std::vector<W> w(block.begin(), block.end());
  w.resize(rounds);
  for (unsigned t = 16; t < rounds; t += 4) {
    h.put_words(2, std::array<W, 4>{w[t - 16], w[t - 15], w[t - 14], w[t - 13]});
    h.put_words(4, std::array<W, 4>{w[t - 12], w[t - 7], w[t - 6], w[t - 5]});
    h.put_words(6, std::array<W, 4>{w[t - 4], w[t - 3], w[t - 2], w[t - 1]});
    h.exec(vk::sha2ms(2, 4, 6));
    const auto r = h.words<W, 4>(2);
    std::copy(r.begin(), r.end(), w.begin() + t);
  }
  const auto& [a, b, c, d, e, f, g, hh] = state;
  h.put_words(8, std::array<W, 4>{f, e, b, a});
  h.put_words(10, std::array<W, 4>{hh, g, d, c});
  const auto& k = sha2_k<W>();
  for (unsigned t = 0; t < rounds; t += 4) {
    h.put_words(12, std::array<W, 4>{W(w[t] + k[t]), W(w[t + 1] + k[t + 1]), W(w[t + 2] + k[t + 2]), W(w[t + 3] + k[t + 3])});
    h.exec(vk::sha2cl(10, 8, 12));
    h.exec(vk::sha2ch(8, 10, 12));
  }
  const auto feba = h.words<W, 4>(8);
  const auto hgdc = h.words<W, 4>(10);
  const std::array<W, 8> out = {feba[3], feba[2], hgdc[3], hgdc[2], feba[1], feba[0], hgdc[1], hgdc[0]};
  std::array<W, 8> sum;
  for (unsigned i = 0; i < 8; i++) sum[i] = W(out[i] + state[i]);
  return sum;
}

// The big-endian words of a padded one-block message (at most 55 bytes for
// SHA-256 and SM3, 111 for SHA-512).
template <class W>
std::array<W, 16> padded_block(const uint8_t* msg, size_t len) {
  std::array<uint8_t, 16 * sizeof(W)> bytes{};
  memcpy(bytes.data(), msg, len);
  bytes[len] = 0x80;
  const uint64_t bits = uint64_t(len) * 8;
  for (unsigned i = 0; i < 8; i++) bytes[bytes.size() - 1 - i] = uint8_t(bits >> (8 * i));
  std::array<W, 16> w{};
  for (unsigned k = 0; k < 16; k++)
    for (unsigned j = 0; j < sizeof(W); j++) w[k] = W(w[k] << 8) | bytes[k * sizeof(W) + j];
  return w;
}

// ---- SM3 ---------------------------------------------------------------------------------
inline const std::array<uint32_t, 8>& sm3_iv() {
  static const std::array<uint32_t, 8> iv = {0x7380166f, 0x4914b2b9, 0x172442d7, 0xda8a0600,
                                             0xa96f30bc, 0x163138aa, 0xe38dee4d, 0xb0fb0e4e};
  return iv;
}

// V(i+1) from V(i) and one 64-byte block: the message words expanded by
// `expansions` vsm3me steps (W[16] onwards, eight words each), the 64 rounds
// by 32 vsm3c steps, each fed W[2 uimm] .. W[2 uimm + 7], and the closing
// XOR.  Elements hold the standard's big-endian words byte-reversed, as a
// load of the byte string leaves them.  VLEN 128 at LMUL 2.  Answers false
// when the schedule was too short for the rounds.
inline bool sm3_compress(crypto_hart_t& h, std::array<uint32_t, 8>& v, const uint8_t* block, unsigned expansions) {
  h.sew32(1, 8);
  std::vector<uint32_t> w(16 + 8 * expansions);  // elements, memory order
  memcpy(w.data(), block, 64);
  for (unsigned s = 0; s < expansions; s++) {
    const unsigned j = 16 + 8 * s;
    h.put_bytes(2, 0, &w[j - 16], 32);
    h.put_bytes(4, 0, &w[j - 8], 32);
    h.exec(vk::sm3me(6, 4, 2));
    h.get_bytes(6, 0, &w[j], 32);
  }
  std::array<uint32_t, 8> e;
  for (unsigned k = 0; k < 8; k++) e[k] = __builtin_bswap32(v[k]);
  h.put_words(8, e);
  for (unsigned u = 0; u < 32; u++) {
    if (2 * u + 8 > w.size()) return false;
    h.put_bytes(10, 0, &w[2 * u], 32);
    h.exec(vk::sm3c(8, 10, u));
  }
  e = h.words<uint32_t, 8>(8);
  for (unsigned k = 0; k < 8; k++) v[k] ^= __builtin_bswap32(e[k]);
  return true;
}

// ---- SM4 ---------------------------------------------------------------------------------
inline constexpr std::array<uint32_t, 4> SM4_FK = {0xa3b1bac6, 0x56aa3350, 0x677d9197, 0xb27022dc};

// The 32 round keys by eight vsm4k.vi (uimm 0 to 7), in v20 to v27.
inline std::array<uint32_t, 32> sm4_round_keys(crypto_hart_t& h, const std::array<uint32_t, 4>& mk) {
  h.sew32(0, 4);
  std::array<uint32_t, 4> k;
  for (unsigned i = 0; i < 4; i++) k[i] = mk[i] ^ SM4_FK[i];
  h.put_words(19, k);
  for (unsigned r = 0; r < 8; r++) h.exec(vk::sm4k(20 + r, 19 + r, r));
  std::array<uint32_t, 32> rk;
  for (unsigned r = 0; r < 8; r++) h.get_bytes(20 + r, 0, &rk[4 * r], 16);
  return rk;
}

// One block (words as the standard writes them) through eight vsm4r.vv
// (or .vs) with the round keys in v20 to v27; the output words in the
// standard's order (the reversal left to software).
inline std::array<uint32_t, 4> sm4_block(crypto_hart_t& h, const std::array<uint32_t, 4>& x, bool vs_form) {
  h.sew32(0, 4);
  h.put_words(8, x);
  for (unsigned r = 0; r < 8; r++) h.exec(vs_form ? vk::vs(vk::SM4R, 8, 20 + r) : vk::vv(vk::SM4R, 8, 20 + r));
  const auto y = h.words<uint32_t, 4>(8);
  return {y[3], y[2], y[1], y[0]};
}
