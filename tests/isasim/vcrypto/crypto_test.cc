// The vector crypto instructions through a hart: the published examples
// of the standards (FIPS-197 C.1 and C.3, GCM test case 2, FIPS 180-4 "abc",
// the SM4 and SM3 examples of GB/T 32907 and GB/T 32905), the element-group
// frame's checks and their order, the register-file limit, and the
// immediates' round selection.
#include <gtest/gtest.h>

#include <string>

#include "crypto_drivers.h"

namespace {

// Reads 32 hex digits, two per byte, into the 16 bytes in order: byte i comes from characters 2i
// and 2i+1, so the text must hold at least 32 digits.
block_t hex_block(const char* hex) {
  block_t b{};
  for (unsigned i = 0; i < 16; i++) b[i] = uint8_t(std::stoul(std::string(hex + 2 * i, 2), nullptr, 16));
  return b;
}

// ---- AES, FIPS-197 appendix C -------------------------------------------------------------
TEST(vector_aes, fips197_c1_aes128) {
  // The key is the bytes 0 to 15. aes_round_keys must run first on this hart, because it leaves
  // the eleven round keys in v16 to v26, and the .vs form of aes_crypt reads them straight from
  // there.
  crypto_hart_t h;
  uint8_t key[16];
  for (unsigned i = 0; i < 16; i++) key[i] = uint8_t(i);
  const block_t pt = hex_block("00112233445566778899aabbccddeeff");
  const block_t ct = hex_block("69c4e0d86a7b0430d8cdb78070b4c55a");
  const auto keys = aes_round_keys(h, key, 16);
  // keys[10] is the last of the eleven round keys, so a match checks the whole vaeskf1 chain.
  EXPECT_EQ(keys[10], hex_block("13111d7fe3944a17f307a78b4d2b30c5")) << "last round key";
  // Each form runs both ways, and decryption starts from ct, so the pair also checks that the two
  // directions undo each other. aes_crypt sets its own SEW and vl and never writes v16 onward, so
  // the keys stay in place across the loop.
  for (bool vs_form : {true, false}) {
    SCOPED_TRACE(vs_form ? ".vs" : ".vv");
    EXPECT_EQ(aes_crypt(h, keys, {pt}, true, vs_form)[0], ct);
    EXPECT_EQ(aes_crypt(h, keys, {ct}, false, vs_form)[0], pt);
  }
}

TEST(vector_aes, fips197_c3_aes256) {
  crypto_hart_t h;
  uint8_t key[32];
  for (unsigned i = 0; i < 32; i++) key[i] = uint8_t(i);
  const block_t pt = hex_block("00112233445566778899aabbccddeeff");
  const block_t ct = hex_block("8ea2b7ca516745bfeafc49904b496089");
  // A 32-byte key gives fifteen round keys in v16 to v30, and keys[14] is the last of them.
  const auto keys = aes_round_keys(h, key, 32);
  EXPECT_EQ(keys[14], hex_block("24fc79ccbf0979e9371ac23c6d68de36")) << "last round key";
  for (bool vs_form : {true, false}) {
    SCOPED_TRACE(vs_form ? ".vs" : ".vv");
    EXPECT_EQ(aes_crypt(h, keys, {pt}, true, vs_form)[0], ct);
    EXPECT_EQ(aes_crypt(h, keys, {ct}, false, vs_form)[0], pt);
  }
  // Several groups at LMUL 2 and 4: each block on its own, one key.
  const block_t zero{};
  // Four blocks are 64 bytes. At VLEN 128, lmul_for_bytes tries 16, 32 and 64 and stops at field 2
  // (LMUL 4), so v8 to v11 hold one block each with vl 16. Blocks 0 and 2 both equal pt and must
  // both give ct, which shows each group is worked alone with the single key group of each .vs
  // operand. Block 3 is compared with a lone .vv run on ct.
  const auto four = aes_crypt(h, keys, {pt, zero, pt, ct}, true, true);
  EXPECT_EQ(four[0], ct);
  EXPECT_EQ(four[2], ct);
  EXPECT_EQ(four[3], aes_crypt(h, keys, {ct}, true, false)[0]);
}

TEST(vector_aes, key_expansion_round_selection) {
  // vaeskf1: uimm 0 acts as round 8, 11 as 3, 16 as 0 (so 8), 26 as 10.
  // vaeskf2: uimm 1 acts as round 9, 0 as 8, 15 as 7.
  struct c { bool kf2; unsigned uimm, as; };
  // Each row pairs an out-of-range or unusual uimm with the round it should act as. The check is
  // that both give the same bytes from the same inputs.
  const c cases[] = {{false, 0, 8}, {false, 11, 3}, {false, 16, 8}, {false, 26, 10},
                     {true, 1, 9},  {true, 0, 8},   {true, 15, 7}};
  for (const auto& k : cases) {
    SCOPED_TRACE(testing::Message() << (k.kf2 ? "vaeskf2 " : "vaeskf1 ") << k.uimm);
    // A fresh hart per row. v2 is the previous round key, and v4 and v6 start equal because
    // vaeskf2 also reads vd (aes_round_keys preloads vd with round key r - 2). Any difference can
    // then come only from the immediate.
    crypto_hart_t h;
    h.sew32(0, 4);
    for (unsigned i = 0; i < 16; i++) {
      h.vreg(2)[i] = uint8_t(17 * i + 3);
      h.vreg(4)[i] = h.vreg(6)[i] = uint8_t(5 * i + 1);
    }
    // Both encoders share one signature, so the conditional yields a plain function pointer.
    auto enc = k.kf2 ? vk::aeskf2 : vk::aeskf1;
    h.exec(enc(4, 2, k.uimm));
    h.exec(enc(6, 2, k.as));
    EXPECT_EQ(memcmp(h.vreg(4), h.vreg(6), 16), 0);
  }
  // Round 8 of AES-128 uses Rcon[8] = 0x80, round 8 of AES-256 Rcon[4] =
  // 0x08 (worked from a zero key: SubWord(RotWord(0)) = 0x63636363).
  crypto_hart_t h;
  // The test takes v2 and each destination of a fresh hart as zero. The round constant lands in
  // the low byte of element 0: 0x63 ^ 0x80 = 0xe3 for vaeskf1 at uimm 0 (round 8), and 0x63 ^ 0x08
  // = 0x6b for vaeskf2 at uimm 0.
  h.sew32(0, 4);
  h.exec(vk::aeskf1(4, 2, 0));
  EXPECT_EQ(h.get(4, 0, 32), 0x636363e3u);
  h.exec(vk::aeskf2(6, 2, 0));
  EXPECT_EQ(h.get(6, 0, 32), 0x6363636bu);
  // For vaeskf2, uimm 1 acts as round 9, which is odd, so the expected word is the bare
  // substituted value.
  h.exec(vk::aeskf2(8, 2, 1));  // odd round: SubWord only
  EXPECT_EQ(h.get(8, 0, 32), 0x63636363u);
}

TEST(vector_aes, vs_forms_serve_every_group_and_vv_may_work_in_place) {
  // zvl256b makes VLEN 256, so one register holds 32 bytes.
  crypto_hart_t h("rv64gcv_zvkned_zvl256b");
  h.sew32(0, 8);  // VLEN 256: two groups in one register
  for (unsigned i = 0; i < 32; i++) h.vreg(2)[i] = uint8_t(i);
  for (unsigned i = 0; i < 32; i++) h.vreg(4)[i] = uint8_t(0xa0 + i);
  // vaesz.vs XORs group 0 of v4 into every group of v2. Byte i becomes i ^ (0xa0 + i % 16), for
  // example 17 ^ 0xa1 at i = 17, so bytes 16 to 31 of v4 are never read.
  h.exec(vk::vs(vk::AESZ, 2, 4));
  for (unsigned i = 0; i < 32; i++) EXPECT_EQ(h.vreg(2)[i], uint8_t(i ^ (0xa0 + i % 16))) << i;
  // vaesem.vv with vd = vs2: each group is state and key at once.
  crypto_hart_t a("rv64gcv_zvkned"), b("rv64gcv_zvkned");
  // Both harts get the same bytes in v2 and v3.
  for (auto* x : {&a, &b}) {
    x->sew32(0, 4);
    for (unsigned i = 0; i < 16; i++) x->vreg(2)[i] = x->vreg(3)[i] = uint8_t(7 * i);
  }
  // Hart a runs in place with vd = vs2 = v2, while b reads its key from the copy in v3. Equal
  // results mean the in-place form behaves as if the key were a separate register.
  a.exec(vk::vv(vk::AESEM, 2, 2));
  b.exec(vk::vv(vk::AESEM, 2, 3));
  EXPECT_EQ(memcmp(a.vreg(2), b.vreg(2), 16), 0);
}

// ---- GHASH and GCM multiply -------------------------------------------------------------
TEST(vector_ghash, gcm_test_case_2) {
  // K = 0, P = one zero block, IV = 0: H = E(K, 0), C = 0388dace...,
  // GHASH(H, {}, C) over C and the length block (0 bits of A, 128 of C).
  crypto_hart_t h;
  // Zero key and zero plaintext. The hash subkey H is the encryption of the zero block, and it is
  // asserted before use because every later step depends on it.
  const uint8_t key[16] = {};
  const auto keys = aes_round_keys(h, key, 16);
  // The .vs form takes the round keys that the call above left in v16 onward.
  const block_t H = aes_crypt(h, keys, {block_t{}}, true, true)[0];
  ASSERT_EQ(H, hex_block("66e94bd4ef8a2c3b884cfa59ca342b2e"));
  const block_t C = hex_block("0388dace60b6a392f328c2b971b2fe78");
  // The length block holds the bit lengths of A and C as two 64-bit big-endian counts, 0 and 128,
  // so only its last byte is nonzero.
  const block_t len = hex_block("00000000000000000000000000000080");
  // aes_crypt left its own configuration, so the hart is set back to one 16-byte group.
  h.sew32(0, 4);
  // v2 is the running hash Y and starts at zero, v6 holds H, and v4 takes each input block. With
  // vd 2, vs2 6 and vs1 4, each vghsh.vv folds one block into Y. The order C then length matters,
  // because each product feeds the next.
  memset(h.vreg(2), 0, 16);
  h.put_bytes(6, 0, H.data(), 16);
  for (const block_t& x : {C, len}) {
    h.put_bytes(4, 0, x.data(), 16);
    h.exec(vk::ghsh(2, 6, 4));
  }
  block_t y;
  h.get_bytes(2, 0, y.data(), 16);
  EXPECT_EQ(y, hex_block("f38cbb1ad69223dcc3457ae5b6b0f885"));
}

TEST(vector_ghash, worked_products) {
  // Each row gives Y for v2, H for v6 and, for vghsh only, X for v4. The vgmul rows leave x empty,
  // and it is never parsed. In the GCM bit order, 0x80 in the first byte is the polynomial 1 and
  // 0x40 is the term x.
  struct c { const char* what; const char *y, *x, *h, *out; bool gmul; };
  // x^127 is the last bit of the block, so multiplying by x pushes it out and the reduction brings
  // back 0xe1 in the first byte. With H equal to one, vghsh leaves Y xor X: 0x01 ^ 0xff = 0xfe in
  // the first byte.
  const c cases[] = {
      {"times one", "0123456789abcdef0123456789abcdef", "", "80000000000000000000000000000000",
       "0123456789abcdef0123456789abcdef", true},
      {"times zero", "0123456789abcdef0123456789abcdef", "", "00000000000000000000000000000000",
       "00000000000000000000000000000000", true},
      {"x times x", "40000000000000000000000000000000", "", "40000000000000000000000000000000",
       "20000000000000000000000000000000", true},
      {"x^127 times x: the reduction", "00000000000000000000000000000001", "", "40000000000000000000000000000000",
       "e1000000000000000000000000000000", true},
      {"ghsh with the one: Y xor X", "0123456789abcdef0123456789abcdef", "ffffffffffffffff0000000000000000",
       "80000000000000000000000000000000", "fedcba98765432100123456789abcdef", false},
      {"ghsh with zero", "0123456789abcdef0123456789abcdef", "ffffffffffffffff0000000000000000",
       "00000000000000000000000000000000", "00000000000000000000000000000000", false},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    crypto_hart_t h;
    h.sew32(0, 4);
    h.put_bytes(2, 0, hex_block(k.y).data(), 16);
    h.put_bytes(6, 0, hex_block(k.h).data(), 16);
    if (k.gmul) {
      // vgmul.vv multiplies vd by vs2 in place, here Y in v2 times H in v6.
      h.exec(vk::vv(vk::GMUL, 2, 6));
    } else {
      // vghsh.vv reads X from v4 as vs1.
      h.put_bytes(4, 0, hex_block(k.x).data(), 16);
      h.exec(vk::ghsh(2, 6, 4));
    }
    block_t out;
    h.get_bytes(2, 0, out.data(), 16);
    EXPECT_EQ(out, hex_block(k.out));
  }
  // vd = vs1 or vd = vs2: as with separate registers holding the same values.
  for (bool same_as_vs2 : {false, true}) {
    // Hart a makes vd the same register as vs2 or vs1, while b keeps all three apart. Every
    // register holds the same bytes, so the results must match.
    crypto_hart_t a, b;
    for (auto* x : {&a, &b}) {
      x->sew32(0, 4);
      for (unsigned i = 0; i < 16; i++) x->vreg(2)[i] = x->vreg(4)[i] = x->vreg(6)[i] = uint8_t(11 * i + 1);
    }
    a.exec(same_as_vs2 ? vk::ghsh(2, 2, 4) : vk::ghsh(2, 6, 2));
    b.exec(vk::ghsh(2, 6, 4));
    EXPECT_EQ(memcmp(a.vreg(2), b.vreg(2), 16), 0);
  }
}

// ---- SHA-2, FIPS 180-4 --------------------------------------------------------------------
TEST(vector_sha2, sha256_abc) {
  crypto_hart_t h;
  // The first K and IV words pin the GMP derivation to the FIPS 180-4 values before the digest
  // depends on them.
  ASSERT_EQ(sha2_k<uint32_t>()[0], 0x428a2f98u);
  ASSERT_EQ(sha2_iv<uint32_t>()[0], 0x6a09e667u);
  std::array<uint32_t, 8> iv;
  // sha2_iv returns a vector and sha2_compress takes a std::array, so the eight words are copied
  // across.
  std::copy_n(sha2_iv<uint32_t>().begin(), 8, iv.begin());
  // "abc" is 3 bytes, well under the 55-byte limit, so padded_block gives the only block and the
  // compressed state is the digest itself.
  const auto d = sha2_compress<uint32_t>(h, iv, padded_block<uint32_t>((const uint8_t*)"abc", 3));
  const std::array<uint32_t, 8> expect = {0xba7816bf, 0x8f01cfea, 0x414140de, 0x5dae2223,
                                          0xb00361a3, 0x96177a9c, 0xb410ff61, 0xf20015ad};
  EXPECT_EQ(d, expect);
}

TEST(vector_sha2, sha512_abc) {
  crypto_hart_t h;
  // k[79] is the last of the 80 SHA-512 constants, so it checks that the prime search went far
  // enough. sha2_compress runs this at SEW 64 and LMUL 2.
  ASSERT_EQ(sha2_k<uint64_t>()[79], 0x6c44198c4a475817ull);
  std::array<uint64_t, 8> iv;
  std::copy_n(sha2_iv<uint64_t>().begin(), 8, iv.begin());
  const auto d = sha2_compress<uint64_t>(h, iv, padded_block<uint64_t>((const uint8_t*)"abc", 3));
  const std::array<uint64_t, 8> expect = {0xddaf35a193617abaull, 0xcc417349ae204131ull, 0x12e6fa4e89a97ea2ull,
                                          0x0a9eeee64b55d39aull, 0x2192992a274fc1a8ull, 0x36ba3c23a3feebbdull,
                                          0x454d4423643ce80eull, 0x2a9ac94fa54ca49full};
  EXPECT_EQ(d, expect);
}

TEST(vector_sha2, message_schedule_ignores_element_1_of_vs1) {
  crypto_hart_t a, b;
  for (auto* x : {&a, &b}) {
    x->sew32(0, 4);
    // Both harts get identical v2, v4 and v6. Hart b then differs only in element 1 of v6 (vs1),
    // so matching results show that element never enters the schedule.
    for (unsigned i = 0; i < 16; i++) x->vreg(2)[i] = x->vreg(4)[i] = x->vreg(6)[i] = uint8_t(13 * i + 5);
  }
  b.put(6, 1, 32, 0xdeadbeef);
  a.exec(vk::sha2ms(2, 4, 6));
  b.exec(vk::sha2ms(2, 4, 6));
  EXPECT_EQ(memcmp(a.vreg(2), b.vreg(2), 16), 0);
}

TEST(vector_sha2, checks_and_their_order) {
  struct c { const char* what; const char* isa; unsigned sew_field, lmul_field; reg_t vl; uint32_t bits; bool legal, dirty; };
  // legal says run returns no trap, and dirty says VS ends at 3 with the marker logged. SEW 8, SEW
  // 16 and a vd that overlaps a source are refused with VS still 1. With Zvknha only, SEW 64 traps
  // after VS is dirtied while SEW 32 runs. LMUL 1 at SEW 64 and LMUL 1/2 at SEW 32 each hold two
  // of the four elements, vl 6 is not a multiple of four, and vs2 v31 at LMUL 2 reaches v32.
  const c cases[] = {
      {"SEW 8", kCryptoIsa, 0, 0, 16, vk::sha2ms(2, 4, 6), false, false},
      {"SEW 16", kCryptoIsa, 1, 0, 8, vk::sha2ch(2, 4, 6), false, false},
      {"vd = vs1", kCryptoIsa, 2, 0, 4, vk::sha2cl(2, 4, 2), false, false},
      {"vd = vs2", kCryptoIsa, 2, 0, 4, vk::sha2ms(2, 2, 6), false, false},
      {"SEW 64 with Zvknha only", "rv64gcv_zvknha", 3, 1, 4, vk::sha2ms(2, 4, 6), false, true},
      {"SEW 32 with Zvknha only", "rv64gcv_zvknha", 2, 0, 4, vk::sha2ms(2, 4, 6), true, true},
      {"SEW 32 with Zvknhb only", "rv64gcv_zvknhb", 2, 0, 4, vk::sha2ms(2, 4, 6), true, true},
      {"no SHA-2", "rv64gcv_zvkned", 2, 0, 4, vk::sha2ms(2, 4, 6), false, true},
      {"SEW 64, VLEN 128, LMUL 1", kCryptoIsa, 3, 0, 2, vk::sha2ch(2, 4, 6), false, true},
      {"SEW 64, VLEN 128, LMUL 2", kCryptoIsa, 3, 1, 4, vk::sha2ch(2, 4, 6), true, true},
      {"SEW 32, LMUL 1/2", kCryptoIsa, 2, 7, 2, vk::sha2ch(2, 4, 6), false, true},
      {"vl 6", kCryptoIsa, 2, 1, 6, vk::sha2cl(2, 4, 6), false, true},
      {"SEW 64, vs2 group past v31", kCryptoIsa, 3, 1, 4, vk::sha2ch(2, 31, 6), false, true},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    crypto_hart_t h(k.isa);
    // The ASSERT keeps each row about the instruction, since the configuration itself must be
    // valid.
    h.config(vtype_of(k.sew_field, k.lmul_field), k.vl);
    ASSERT_FALSE(h.vu().vill);
    // VS is set to 1, the write log is cleared and the registers are snapshotted, so a move to VS
    // 3, a logged marker or any register write by the instruction can be seen.
    h.vs(1);
    h.st().reg_write_log.clear();
    const auto rf = h.regfile();
    EXPECT_EQ(h.run(k.bits).has_value(), !k.legal);
    EXPECT_EQ(h.vs(), k.dirty ? 3u : 1u);
    EXPECT_EQ(h.marker_logged(), k.dirty);
    if (!k.legal) {
      // A refused instruction must leave every register as it was, even when VS was already
      // dirtied.
      EXPECT_EQ(h.regfile(), rf);
    }
  }
}

// ---- SM4, GB/T 32907 ------------------------------------------------------------------------
TEST(vector_sm4, standard_example) {
  crypto_hart_t h;
  // This example uses the key as the plaintext too, so mk is also passed to sm4_block.
  const std::array<uint32_t, 4> mk = {0x01234567, 0x89abcdef, 0xfedcba98, 0x76543210};
  // sm4_round_keys leaves the keys in v20 to v27, where sm4_block reads them, so it must run first
  // on this hart.
  const auto rk = sm4_round_keys(h, mk);
  EXPECT_EQ(rk[0], 0xf12186f9u);
  EXPECT_EQ(rk[1], 0x41662b61u);
  EXPECT_EQ(rk[31], 0x9124a012u);
  const std::array<uint32_t, 4> ct = {0x681edf34, 0xd206965e, 0x86b3e94f, 0x536e4246};
  // With one group, .vv and .vs read the same key group and must give the same ciphertext.
  EXPECT_EQ(sm4_block(h, mk, false), ct);
  EXPECT_EQ(sm4_block(h, mk, true), ct);
  // vsm4r.vs at LMUL 2: the keys of group 0 serve both groups.
  h.sew32(1, 8);
  h.put_words(8, std::array<uint32_t, 8>{mk[0], mk[1], mk[2], mk[3], mk[0], mk[1], mk[2], mk[3]});
  for (unsigned r = 0; r < 8; r++) h.exec(vk::vs(vk::SM4R, 8, 20 + r));
  const auto y = h.words<uint32_t, 8>(8);
  for (unsigned g = 0; g < 2; g++)
    for (unsigned i = 0; i < 4; i++) EXPECT_EQ(y[4 * g + i], ct[3 - i]);
}

TEST(vector_sm4, key_schedule_round_uses_three_bits) {
  crypto_hart_t h;
  h.sew32(0, 4);
  // uimm 11 is 0b1011, so if only its low three bits are used it acts as round 3 and both
  // destinations must match.
  h.put_words(2, std::array<uint32_t, 4>{1, 2, 3, 4});
  h.exec(vk::sm4k(4, 2, 11));
  h.exec(vk::sm4k(6, 2, 3));
  EXPECT_EQ(memcmp(h.vreg(4), h.vreg(6), 16), 0);
}

// ---- SM3, GB/T 32905 ------------------------------------------------------------------------
TEST(vector_sm3, abc_needs_seven_expansion_steps) {
  // One padded block for "abc": the 0x80 marker follows the three bytes, and the 64-bit big-endian
  // bit length, 24, fits in the last byte.
  uint8_t block[64] = {'a', 'b', 'c', 0x80};
  block[63] = 24;
  crypto_hart_t h;
  auto v = sm3_iv();
  // Six steps stop at W[63]: the last two compression steps want W[64] to W[69].
  EXPECT_FALSE(sm3_compress(h, v, block, 6));
  v = sm3_iv();
  // Seven expansions give 72 words. The last step, u = 31, reads W[62] to W[69], which fits, so
  // all 32 steps run.
  ASSERT_TRUE(sm3_compress(h, v, block, 7));
  const std::array<uint32_t, 8> expect = {0x66c7f0f4, 0x62eeedd9, 0xd1f2d46b, 0xdc10e4e2,
                                          0x4167c487, 0x5cf2f7a2, 0x297da02b, 0x8f4ba8e0};
  EXPECT_EQ(v, expect);
}

TEST(vector_sm3, round_constant_and_function_selection) {
  // From one state and message, compare against rounds worked here from the
  // standard's definitions.
  auto rotl = [](uint32_t x, unsigned n) { return n % 32 ? (x << (n % 32)) | (x >> (32 - n % 32)) : x; };
  auto p0 = [&](uint32_t x) { return x ^ rotl(x, 9) ^ rotl(x, 17); };
  // Each vsm3c does rounds 2 uimm and 2 uimm + 1. uimm 7 gives rounds 14 and 15, the last with the
  // first constant and functions. uimm 8 gives 16 and 17, the first after the switch. uimm 16
  // gives 32 and 33, where r % 32 wraps the constant's rotation. uimm 31 gives the closing rounds
  // 62 and 63.
  for (unsigned uimm : {7u, 8u, 16u, 31u}) {
    SCOPED_TRACE(uimm);
    uint32_t s[8] = {0x01234567, 0x89abcdef, 0xfedcba98, 0x76543210, 0x0f1e2d3c, 0x4b5a6978, 0x8796a5b4, 0xc3d2e1f0};
    uint32_t w[8];
    // Eight words, each (k + 1) times one odd 32-bit constant, distinct because an odd multiplier
    // is invertible mod 2^32.
    for (unsigned k = 0; k < 8; k++) w[k] = 0x9e3779b9u * (k + 1);
    crypto_hart_t h;
    h.sew32(1, 8);
    std::array<uint32_t, 8> e, m;
    // Elements hold the standard's words byte-reversed, as sm3_compress lays them out. State and
    // message are therefore swapped on the way in, and the result is swapped back before
    // comparing.
    for (unsigned k = 0; k < 8; k++) {
      e[k] = __builtin_bswap32(s[k]);
      m[k] = __builtin_bswap32(w[k]);
    }
    h.put_words(2, e);
    h.put_words(4, m);
    // vd v2 holds the state and vs2 v4 the message words, and uimm picks the round pair.
    h.exec(vk::sm3c(2, 4, uimm));
    for (unsigned r = 2 * uimm; r < 2 * uimm + 2; r++) {
      // Round r uses W[r] and W'[r] = W[r] ^ W[r + 4], both taken from the window that starts at
      // W[2 uimm].
      const uint32_t wj = w[r - 2 * uimm], wpj = wj ^ w[r - 2 * uimm + 4];
      const uint32_t t = r < 16 ? 0x79cc4519 : 0x7a879d8a;
      auto [A, B, C, D, E, F, G, H] = s;
      // SS1 rotates T by r % 32; for r = 33 that is a rotation by 1.
      const uint32_t ss1 = rotl(rotl(A, 12) + E + rotl(t, r % 32), 7);
      const uint32_t ss2 = ss1 ^ rotl(A, 12);
      const uint32_t ff = r < 16 ? A ^ B ^ C : (A & B) | (A & C) | (B & C);
      const uint32_t gg = r < 16 ? E ^ F ^ G : (E & F) | (~E & G);
      const uint32_t tt1 = ff + D + ss2 + wpj, tt2 = gg + H + ss1 + wj;
      // The state update: A takes TT1, E takes P0(TT2), B and F are rotated by 9 and 19 into C and
      // G, and the other words shift down one place.
      const uint32_t next[8] = {tt1, A, rotl(B, 9), C, p0(tt2), E, rotl(F, 19), G};
      memcpy(s, next, sizeof s);
    }
    const auto out = h.words<uint32_t, 8>(2);
    for (unsigned k = 0; k < 8; k++) EXPECT_EQ(__builtin_bswap32(out[k]), s[k]) << k;
  }
}

// ---- the element-group frame ----------------------------------------------------------------
// One encoding of each crypto instruction, operands v8, v16 and v24 where free.
struct row_t { const char* name; uint32_t bits; unsigned sew_field; };
// Built once and shared by the frame tests, which set LMUL field 1 (LMUL 2) and vl 8 with each
// row's SEW. Using v8, v16 and v24 keeps the groups from overlapping at LMUL 2.
const std::vector<row_t>& crypto_rows() {
  static const std::vector<row_t> rows = {
      {"vghsh.vv", vk::ghsh(8, 16, 24), 2},       {"vgmul.vv", vk::vv(vk::GMUL, 8, 16), 2},
      {"vaesdf.vv", vk::vv(vk::AESDF, 8, 16), 2}, {"vaesdf.vs", vk::vs(vk::AESDF, 8, 16), 2},
      {"vaesdm.vv", vk::vv(vk::AESDM, 8, 16), 2}, {"vaesdm.vs", vk::vs(vk::AESDM, 8, 16), 2},
      {"vaesef.vv", vk::vv(vk::AESEF, 8, 16), 2}, {"vaesef.vs", vk::vs(vk::AESEF, 8, 16), 2},
      {"vaesem.vv", vk::vv(vk::AESEM, 8, 16), 2}, {"vaesem.vs", vk::vs(vk::AESEM, 8, 16), 2},
      {"vaesz.vs", vk::vs(vk::AESZ, 8, 16), 2},   {"vaeskf1.vi", vk::aeskf1(8, 16, 1), 2},
      {"vaeskf2.vi", vk::aeskf2(8, 16, 2), 2},    {"vsha2ms.vv", vk::sha2ms(8, 16, 24), 3},
      {"vsha2ch.vv", vk::sha2ch(8, 16, 24), 3},   {"vsha2cl.vv", vk::sha2cl(8, 16, 24), 2},
      {"vsm4k.vi", vk::sm4k(8, 16, 1), 2},        {"vsm4r.vv", vk::vv(vk::SM4R, 8, 16), 2},
      {"vsm4r.vs", vk::vs(vk::SM4R, 8, 16), 2},   {"vsm3me.vv", vk::sm3me(8, 16, 24), 2},
      {"vsm3c.vi", vk::sm3c(8, 16, 1), 2},
  };
  return rows;
}

TEST(vector_crypto_frame, every_row_runs_and_traps_without_a_vector_unit) {
  // The ISA string has the crypto extensions but no V, so the hart has VLEN 0.
  crypto_hart_t none("rv64imac_zvkg_zvkned_zvknhb_zvksed_zvksh");
  ASSERT_EQ(none.vu().VLEN, 0u);
  for (const auto& r : crypto_rows()) {
    SCOPED_TRACE(r.name);
    // vrow_of finding a row shows the encoding is decoded before it is refused.
    ASSERT_NE(vrow_of(r.bits), nullptr);
    const reg_t mstatus = none.st().mstatus->read();
    // Each of the eight builds must raise an illegal-instruction trap with tval equal to the
    // encoding, and must write no register.
    for (int b = 0; b < 8; ++b) {
      none.st().reg_write_log.clear();
      const auto trap = none.run(r.bits, build_t(b));
      ASSERT_TRUE(trap.has_value());
      EXPECT_EQ(trap->cause, CAUSE_ILLEGAL);
      EXPECT_EQ(trap->tval, r.bits);
      EXPECT_TRUE(none.st().reg_write_log.empty());
    }
    EXPECT_EQ(none.st().mstatus->read(), mstatus);
    // With the unit, in every build: pc + 4 (RV32 builds cut to 32 bits).
    crypto_hart_t h;
    h.config(vtype_of(r.sew_field, 1), 8);
    for (int b = 0; b < 8; ++b) {
      const bool rv32 = b == FAST_RV32I || b == FAST_RV32E || b == LOGGED_RV32I || b == LOGGED_RV32E;
      // With the vector unit the rows run at pc 0xfffffffc. pc + 4 is 0x100000000 on RV64 builds
      // and wraps to 0 where the build cuts to 32 bits.
      ASSERT_FALSE(h.run(r.bits, build_t(b), 0xfffffffcull).has_value()) << b;
      EXPECT_EQ(h.next_pc, rv32 ? 0u : 0x100000000ull);
    }
  }
}

TEST(vector_crypto_frame, vs_off_and_vill_trap_before_the_configuration_entry) {
  for (const auto& r : crypto_rows()) {
    SCOPED_TRACE(r.name);
    crypto_hart_t h;
    h.config(vtype_of(r.sew_field, 1), 8);
    // With VS off the instruction traps, VS stays 0 and no marker is logged, so this check comes
    // before the configuration entry.
    h.vs(0);
    h.st().reg_write_log.clear();
    EXPECT_TRUE(h.run(r.bits).has_value());
    EXPECT_EQ(h.vs(), 0u);
    EXPECT_FALSE(h.marker_logged());
    // ~0 >> 1 sets every vtype bit but the top one, a reserved setting that leaves vill set. With
    // VS 1 the instruction still traps with VS unchanged, so vill is also checked before the
    // entry.
    h.config(~reg_t(0) >> 1, 8);  // reserved: vill
    ASSERT_TRUE(h.vu().vill);
    h.vs(1);
    EXPECT_TRUE(h.run(r.bits).has_value());
    EXPECT_EQ(h.vs(), 1u);
    EXPECT_FALSE(h.marker_logged());
  }
}

TEST(vector_crypto_frame, vl_0_writes_nothing_and_resets_vstart) {
  for (const auto& r : crypto_rows()) {
    SCOPED_TRACE(r.name);
    crypto_hart_t h;
    h.config(vtype_of(r.sew_field, 1), 0);
    h.vs(1);
    // vreg(0) is taken as the start of all 32 registers in a row, 32 vlenb bytes, and each byte is
    // filled with a pattern so any write would show.
    for (unsigned i = 0; i < 32 * h.vu().vlenb; i++) h.vreg(0)[i] = uint8_t(i * 7);
    const auto rf = h.regfile();
    // With vl 0 nothing is written, yet the instruction completes: VS is dirtied, the marker
    // logged, vstart cleared and pc advanced by 4.
    ASSERT_FALSE(h.run(r.bits).has_value());
    EXPECT_EQ(h.regfile(), rf);
    EXPECT_EQ(h.vs(), 3u);
    EXPECT_TRUE(h.marker_logged());
    EXPECT_EQ(h.vu().vstart->read(), 0u);
    EXPECT_EQ(h.next_pc, VRAM + 4);
  }
}

TEST(vector_crypto_frame, checks_before_and_after_the_configuration_entry) {
  struct c { const char* what; const char* isa; unsigned sew_field, lmul_field; reg_t vl; uint32_t bits; bool legal, dirty; };
  // The rows cover vl off the group size and SEW other than 32. They include a 16-byte group that
  // fits LMUL 1/2 at VLEN 256 but not at VLEN 128, and extensions missing or implied by zvkng and
  // zvks. They also cover the vd overlap rules of each form, and the eight-element SM3 group,
  // which at VLEN 128 needs LMUL 2 and vl 8. Only the masked row leaves VS clean.
  const c cases[] = {
      {"vl 5", kCryptoIsa, 2, 1, 5, vk::vv(vk::AESEM, 8, 16), false, true},
      {"SEW 64", kCryptoIsa, 3, 1, 4, vk::vv(vk::AESEM, 8, 16), false, true},
      {"SEW 16", kCryptoIsa, 1, 1, 8, vk::vv(vk::GMUL, 8, 16), false, true},
      {"VLEN 128, LMUL 1/2", kCryptoIsa, 2, 7, 2, vk::vs(vk::AESZ, 8, 16), false, true},
      {"VLEN 256, LMUL 1/2", "rv64gcv_zvkned_zvl256b", 2, 7, 4, vk::vs(vk::AESZ, 8, 16), true, true},
      {"no Zvkg", "rv64gcv_zvkned_zvknhb_zvksed_zvksh", 2, 0, 4, vk::ghsh(8, 16, 24), false, true},
      {"Zvkg from zvkng", "rv64gcv_zvkng", 2, 0, 4, vk::ghsh(8, 16, 24), true, true},
      {"no Zvkned", "rv64gcv_zvkg", 2, 0, 4, vk::aeskf1(8, 16, 1), false, true},
      {"no Zvksed", "rv64gcv_zvksh", 2, 0, 4, vk::sm4k(8, 16, 1), false, true},
      {"no Zvksh", "rv64gcv_zvksed", 2, 1, 8, vk::sm3c(8, 16, 1), false, true},
      {"Zvksh from zvks", "rv64gcv_zvks", 2, 1, 8, vk::sm3c(8, 16, 1), true, true},
      {"vaesem.vs, vd = vs2", kCryptoIsa, 2, 0, 4, vk::vs(vk::AESEM, 8, 8), false, true},
      {"vaesz.vs, vd = vs2", kCryptoIsa, 2, 0, 4, vk::vs(vk::AESZ, 8, 8), false, true},
      {"vaesem.vv, vd = vs2", kCryptoIsa, 2, 0, 4, vk::vv(vk::AESEM, 8, 8), true, true},
      {"vsm4r.vs, vd = vs2", kCryptoIsa, 2, 0, 4, vk::vs(vk::SM4R, 8, 8), false, true},
      {"vsm4r.vv, vd = vs2", kCryptoIsa, 2, 0, 4, vk::vv(vk::SM4R, 8, 8), true, true},
      {"vsm3me.vv, vd = vs2", kCryptoIsa, 2, 1, 8, vk::sm3me(8, 8, 24), false, true},
      {"vsm3me.vv, vd = vs1", kCryptoIsa, 2, 1, 8, vk::sm3me(8, 16, 8), true, true},
      {"vsm3c.vi, vd = vs2", kCryptoIsa, 2, 1, 8, vk::sm3c(8, 8, 1), false, true},
      {"vsm3c.vi, vl 4", kCryptoIsa, 2, 1, 4, vk::sm3c(8, 16, 1), false, true},
      {"vsm3c.vi, VLEN 128, LMUL 1", kCryptoIsa, 2, 0, 4, vk::sm3c(8, 16, 1), false, true},
      {"vsm3c.vi, VLEN 256, LMUL 1", "rv64gcv_zvksh_zvl256b", 2, 0, 8, vk::sm3c(8, 16, 1), true, true},
      {"vsm3me.vv, VLEN 128, LMUL 2", kCryptoIsa, 2, 1, 8, vk::sm3me(8, 16, 24), true, true},
      {"vgmul.vv, masked", kCryptoIsa, 2, 0, 4, enc_vk(vk::VV, 16, vk::GMUL, 8, false), false, false},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    crypto_hart_t h(k.isa);
    h.config(vtype_of(k.sew_field, k.lmul_field), k.vl);
    ASSERT_FALSE(h.vu().vill);
    // The vl read back must be the one asked for, so no row is testing a clamp of vl.
    ASSERT_EQ(h.vu().vl->read(), k.vl);
    h.vs(1);
    h.st().reg_write_log.clear();
    const auto rf = h.regfile();
    const auto trap = h.run(k.bits);
    EXPECT_EQ(trap.has_value(), !k.legal);
    if (trap) {
      // A masked encoding matches no row, so run reports cause ~0 instead of an
      // illegal-instruction trap, and VS stays 1.
      EXPECT_EQ(trap->cause, k.dirty ? CAUSE_ILLEGAL : ~reg_t(0)) << "a masked encoding matches no row";
    }
    EXPECT_EQ(h.vs(), k.dirty ? 3u : 1u);
    if (!k.legal) {
      EXPECT_EQ(h.regfile(), rf);
    }
  }
}

TEST(vector_crypto_frame, no_group_lies_past_v31) {
  // A register group that would run past the register file is illegal:
  // nothing is read or written beyond v31.
  struct c { const char* what; const char* isa; unsigned lmul_field; reg_t vl; uint32_t bits; bool legal; };
  // With vl 4 at LMUL 8 only one group runs, yet each register group named must still fit. The .vs
  // source is a single group and may sit in v31, while vd from v26 at LMUL 8 would run to v33, and
  // vghsh's vs1 at LMUL 4 from v30 reaches v33.
  const c cases[] = {
      {"vaesz.vs, vd group v31..v32", kCryptoIsa, 1, 4, vk::vs(vk::AESZ, 31, 8), false},
      {"vaesz.vs, vd v31 at LMUL 1", kCryptoIsa, 0, 4, vk::vs(vk::AESZ, 31, 8), true},
      {"vaesem.vv, vs2 group v31..v32", kCryptoIsa, 1, 8, vk::vv(vk::AESEM, 8, 31), false},
      {"vaesem.vs at LMUL 8, vs2 v31: one group, in v31", kCryptoIsa, 3, 4, vk::vs(vk::AESEM, 8, 31), true},
      {"vaesem.vs at LMUL 8, vd v26", kCryptoIsa, 3, 4, vk::vs(vk::AESEM, 26, 31), false},
      {"vghsh.vv, vs1 group v30..v33", kCryptoIsa, 2, 4, vk::ghsh(8, 16, 30), false},
      {"vsm4r.vs, vs2 v31 at LMUL 1", kCryptoIsa, 0, 4, vk::vs(vk::SM4R, 8, 31), true},
      {"vsm3c.vi, VLEN 128: vs2 group v31..v32", kCryptoIsa, 1, 8, vk::sm3c(8, 31, 1), false},
      {"vsm3me.vv, vd group v31..v32", kCryptoIsa, 1, 8, vk::sm3me(31, 8, 16), false},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    crypto_hart_t h(k.isa);
    h.sew32(k.lmul_field, k.vl);
    ASSERT_EQ(h.vu().vl->read(), k.vl);
    h.vs(1);
    // Every register gets a pattern, so a stray write beyond a group would change the snapshot.
    for (unsigned i = 0; i < 32 * h.vu().vlenb; i++) h.vreg(0)[i] = uint8_t(i * 13);
    const auto rf = h.regfile();
    const auto trap = h.run(k.bits);
    EXPECT_EQ(trap.has_value(), !k.legal);
    EXPECT_EQ(h.vs(), 3u) << "checked with the others after the configuration entry";
    if (!k.legal) {
      EXPECT_EQ(h.regfile(), rf);
    }
  }
}

TEST(vector_crypto_frame, vstart_in_group_steps_where_the_unit_allows_it) {
  // The unit never admits vstart > 0 here; where it did, the loop would
  // start at group vstart / EGS.
  crypto_hart_t h;
  h.sew32(1, 8);
  // The vstart_alu allowance lets vstart be nonzero. At SEW 32 and LMUL 2 with vl 8 there are two
  // four-element groups, in v8 and v9.
  h.vu().vstart_alu = true;
  // v16 and v17 are set to 0xff, though vaesz.vs reads only group 0 of v16.
  for (unsigned i = 0; i < 32; i++) h.vreg(16)[i] = 0xff;
  h.vu().vstart->write(4);
  ASSERT_FALSE(h.run(vk::vs(vk::AESZ, 8, 16)).has_value());
  // vstart 4 is group 1, so only bytes 16 to 31 of v8 take the key (0 ^ 0xff). Group 0 keeps the
  // zero of a fresh hart, and vstart is cleared.
  for (unsigned i = 0; i < 32; i++) EXPECT_EQ(h.vreg(8)[i], i < 16 ? 0 : 0xff) << i;
  EXPECT_EQ(h.vu().vstart->read(), 0u);
  // vstart 8 equals vl, so no group runs, and vstart is still cleared.
  h.vu().vstart->write(8);
  ASSERT_FALSE(h.run(vk::vs(vk::AESZ, 8, 16)).has_value());
  EXPECT_EQ(h.vu().vstart->read(), 0u);
  // vstart 1 is not a multiple of the four-element group. It traps only after VS is dirtied, and
  // vstart stays at 1.
  h.vu().vstart->write(1);
  h.vs(1);
  EXPECT_TRUE(h.run(vk::vs(vk::AESZ, 8, 16)).has_value());
  EXPECT_EQ(h.vs(), 3u);
  EXPECT_EQ(h.vu().vstart->read(), 1u);
  h.vu().vstart->write(4);
  // For vsm3c the group has eight elements, so vstart 4 falls inside one group.
  EXPECT_TRUE(h.run(vk::sm3c(8, 16, 0)).has_value()) << "EGS 8";
  // Without the allowance vstart > 0 traps before the configuration entry.
  h.vu().vstart_alu = false;
  h.vs(1);
  EXPECT_TRUE(h.run(vk::vs(vk::AESZ, 8, 16)).has_value());
  EXPECT_EQ(h.vs(), 1u);
}

TEST(vector_crypto_frame, commit_log_names_the_registers_of_written_groups) {
  crypto_hart_t h;
  // With commit logging on, logged_vregs lists the vector registers the step wrote.
  h.hart->enable_log_commits();
  // Field 2 is LMUL 4, and vl 8 at SEW 32 makes two groups of four, in v8 and v9. v10 and v11 lie
  // in vd's register group but past vl, so they are not logged.
  h.sew32(2, 8);  // LMUL 4, two groups: v8 and v9
  h.st().reg_write_log.clear();
  ASSERT_FALSE(h.run(vk::vs(vk::AESZ, 8, 16)).has_value());
  EXPECT_EQ(h.logged_vregs(), (std::vector<unsigned>{8, 9}));
  // At LMUL 2 with vl 8, the one eight-element SM3 group spans v8 and v9, so both are logged.
  h.sew32(1, 8);  // SM3 at VLEN 128: one group over v8 and v9
  h.st().reg_write_log.clear();
  ASSERT_FALSE(h.run(vk::sm3c(8, 16, 0)).has_value());
  EXPECT_EQ(h.logged_vregs(), (std::vector<unsigned>{8, 9}));
}

}  // namespace
