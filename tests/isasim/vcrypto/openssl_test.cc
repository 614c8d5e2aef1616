// The vector crypto instructions against OpenSSL's libcrypto on random
// inputs: AES-128 and AES-256 blocks (key expansion, encryption and
// decryption), SHA-256 and SHA-512 of one-block messages, SM3 of one-block
// messages and SM4 blocks.
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <algorithm>
#include <memory>
#include <random>

#include "crypto_drivers.h"

namespace {

using cipher_ctx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// One ECB pass of OpenSSL's cipher over the bytes (no padding).
std::vector<uint8_t> ecb(const EVP_CIPHER* cipher, const uint8_t* key, const std::vector<uint8_t>& in, bool encrypt) {
  // The unique_ptr frees the context on every return path, including after an EXPECT fails and the
  // function carries on.
  cipher_ctx ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
  std::vector<uint8_t> out(in.size() + 32);
  int n = 0, m = 0;
  EXPECT_EQ(EVP_CipherInit_ex(ctx.get(), cipher, nullptr, key, nullptr, encrypt ? 1 : 0), 1);
  // Padding is off, so the input must be a whole number of 16-byte blocks and the output is
  // exactly as long as the input, one ciphertext block per block the vector instructions produce.
  EVP_CIPHER_CTX_set_padding(ctx.get(), 0);
  EXPECT_EQ(EVP_CipherUpdate(ctx.get(), out.data(), &n, in.data(), int(in.size())), 1);
  EXPECT_EQ(EVP_CipherFinal_ex(ctx.get(), out.data() + n, &m), 1);
  // Only the n + m bytes OpenSSL reports are kept; the rest of the spare room is dropped.
  out.resize(size_t(n + m));
  return out;
}

std::vector<uint8_t> digest(const EVP_MD* md, const std::vector<uint8_t>& msg) {
  // EVP_MAX_MD_SIZE bytes are enough for any digest; the vector is then cut to the reported
  // length, 32 for SHA-256 and 64 for SHA-512.
  std::vector<uint8_t> out(EVP_MAX_MD_SIZE);
  unsigned n = 0;
  EXPECT_EQ(EVP_Digest(msg.data(), msg.size(), out.data(), &n, md, nullptr), 1);
  out.resize(n);
  return out;
}

std::vector<uint8_t> random_bytes(std::mt19937_64& g, size_t n) {
  std::vector<uint8_t> v(n);
  // Each byte is the low 8 bits of one 64-bit draw, so a seed fixes every key, block and message.
  for (auto& b : v) b = uint8_t(g());
  return v;
}

template <class W, size_t N>
std::vector<uint8_t> big_endian(const std::array<W, N>& w) {
  std::vector<uint8_t> v;
  // Each word is written most significant byte first, e.g. 0x01020304 becomes 01 02 03 04, which
  // is the byte order of the SHA-2 and SM3 digests and of SM4 output blocks.
  for (W x : w)
    for (int j = int(sizeof(W)) - 1; j >= 0; j--) v.push_back(uint8_t(x >> (8 * j)));
  return v;
}

TEST(vector_crypto_openssl, aes_blocks) {
  std::mt19937_64 g(21);
  for (int trial = 0; trial < 40; trial++) {
    // The trial number picks the case: odd trials use a 32-byte key, the block count cycles 1 to 4
    // and every third trial uses the .vv form, e.g. trial 3 is AES-256, 4 blocks, .vv.
    const size_t key_len = trial % 2 ? 32 : 16;
    const size_t blocks = 1 + trial % 4;
    const bool vs_form = trial % 3 != 0;
    SCOPED_TRACE(testing::Message() << "key " << key_len << " blocks " << blocks << (vs_form ? " .vs" : " .vv"));
    const auto key = random_bytes(g, key_len);
    const auto pt = random_bytes(g, 16 * blocks);
    crypto_hart_t h;
    // The key schedule is expanded once and serves both the encryption and the decryption below.
    const auto keys = aes_round_keys(h, key.data(), key_len);
    std::vector<block_t> in(blocks);
    for (size_t b = 0; b < blocks; b++) memcpy(in[b].data(), pt.data() + 16 * b, 16);
    const auto ct = aes_crypt(h, keys, in, true, vs_form);
    std::vector<uint8_t> got;
    for (const auto& b : ct) got.insert(got.end(), b.begin(), b.end());
    const EVP_CIPHER* cipher = key_len == 16 ? EVP_aes_128_ecb() : EVP_aes_256_ecb();
    // ASSERT stops the trial on a wrong ciphertext before it is fed back into decryption.
    ASSERT_EQ(got, ecb(cipher, key.data(), pt, true));
    const auto back = aes_crypt(h, keys, ct, false, vs_form);
    for (size_t b = 0; b < blocks; b++) EXPECT_EQ(back[b], in[b]);
  }
}

template <class W>
void sha2_against(const EVP_MD* md, size_t max_len, uint64_t seed) {
  std::mt19937_64 g(seed);
  for (int trial = 0; trial < 30; trial++) {
    // Lengths run 0..max_len, the longest messages whose 0x80 byte and length field still fit one
    // block: 55 + 1 + 8 = 64 bytes for SHA-256 and 111 + 1 + 16 = 128 for SHA-512.
    const auto msg = random_bytes(g, size_t(g() % (max_len + 1)));
    SCOPED_TRACE(msg.size());
    crypto_hart_t h;
    std::array<W, 8> iv;
    std::copy_n(sha2_iv<W>().begin(), 8, iv.begin());
    const auto state = sha2_compress<W>(h, iv, padded_block<W>(msg.data(), msg.size()));
    // One compression covers the whole padded message, so the final state words, serialized
    // big-endian, must equal the digest.
    EXPECT_EQ(big_endian(state), digest(md, msg));
  }
}

TEST(vector_crypto_openssl, sha256_one_block) { sha2_against<uint32_t>(EVP_sha256(), 55, 22); }
TEST(vector_crypto_openssl, sha512_one_block) { sha2_against<uint64_t>(EVP_sha512(), 111, 23); }

TEST(vector_crypto_openssl, sm3_one_block) {
  const EVP_MD* md = EVP_get_digestbyname("SM3");
  ASSERT_NE(md, nullptr) << "this libcrypto has no SM3";
  std::mt19937_64 g(24);
  for (int trial = 0; trial < 30; trial++) {
    // Lengths 0..55 keep the 0x80 byte and the 8-byte bit length in one 64-byte block; a 55-byte
    // message puts 0x80 at byte 55 and the length in bytes 56..63.
    const auto msg = random_bytes(g, size_t(g() % 56));
    SCOPED_TRACE(msg.size());
    uint8_t block[64] = {};
    std::copy(msg.begin(), msg.end(), block);
    block[msg.size()] = 0x80;
    const uint64_t bits = msg.size() * 8;
    // The bit length goes big-endian into the last 8 bytes, e.g. a 3-byte message stores 24 (0x18)
    // in block[63] and zeros above it.
    for (unsigned i = 0; i < 8; i++) block[63 - i] = uint8_t(bits >> (8 * i));
    crypto_hart_t h;
    auto v = sm3_iv();
    ASSERT_TRUE(sm3_compress(h, v, block, 7));
    EXPECT_EQ(big_endian(v), digest(md, msg));
  }
}

TEST(vector_crypto_openssl, sm4_blocks) {
  const EVP_CIPHER* cipher = EVP_get_cipherbyname("SM4-ECB");
  ASSERT_NE(cipher, nullptr) << "this libcrypto has no SM4";
  std::mt19937_64 g(25);
  for (int trial = 0; trial < 30; trial++) {
    const auto key = random_bytes(g, 16);
    const auto pt = random_bytes(g, 16);
    std::array<uint32_t, 4> mk, x;
    for (unsigned i = 0; i < 4; i++) {
      // Key and plaintext are read as four big-endian 32-bit words.
      mk[i] = uint32_t(key[4 * i]) << 24 | uint32_t(key[4 * i + 1]) << 16 | uint32_t(key[4 * i + 2]) << 8 | key[4 * i + 3];
      x[i] = uint32_t(pt[4 * i]) << 24 | uint32_t(pt[4 * i + 1]) << 16 | uint32_t(pt[4 * i + 2]) << 8 | pt[4 * i + 3];
    }
    crypto_hart_t h;
    sm4_round_keys(h, mk);
    // The last argument alternates with the trial's parity, and both settings must give the same
    // ciphertext as OpenSSL's encryption.
    EXPECT_EQ(big_endian(sm4_block(h, x, trial % 2 == 0)), ecb(cipher, key.data(), pt, true));
  }
}

}  // namespace
