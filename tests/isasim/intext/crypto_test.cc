// Scalar cryptography through the hart: known-answer vectors of the
// published standards run instruction by instruction (AES-128 of FIPS-197
// appendix C.1 in both XLENs, forward and inverse; the SHA-256 and SHA-512
// digests of "abc" with every sigma function from the hart; the SM3 digest
// of "abc"; the SM4 example of GB/T 32907), the corner values worked by hand
// and the admission of each instruction.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <vector>

#include "intext_fixture.h"

namespace {

// Places a byte select in bits 31:30 of an encoding, where the aes32 and sm4 instructions read it:
// bs(3) ORs in 0xc0000000.
constexpr uint32_t bs(unsigned n) { return n << 30; }
// Places a key-schedule round number from bit 20 up, as aes64ks1i reads it; the admission table
// uses it to build reserved rounds 11 and 15.
constexpr uint32_t rnum(unsigned n) { return n << 20; }

// ---- AES-128 -------------------------------------------------------------------
// FIPS-197 appendix C.1: bytes in order, byte 0 in the low bits of word 0.
const uint8_t kAesKey[16] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07,
                             0x08, 0x09, 0x0a, 0x0b, 0x0c, 0x0d, 0x0e, 0x0f};
const uint8_t kAesPlain[16] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                               0x88, 0x99, 0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff};
const uint8_t kAesCipher[16] = {0x69, 0xc4, 0xe0, 0xd8, 0x6a, 0x7b, 0x04, 0x30,
                                0xd8, 0xcd, 0xb7, 0x80, 0x70, 0xb4, 0xc5, 0x5a};

// Loads eight bytes in host order, so on a little-endian host byte 0 lands in bits 7:0, matching
// the layout the vectors are written in.
uint64_t le64(const uint8_t* b) {
  uint64_t v;
  memcpy(&v, b, 8);
  return v;
}

// Wraps an RV64 hart with both AES extensions; op passes two operands to run_rr, while op1 serves
// aes64ks1i, aes64im and the other single-operand forms by passing a zero rs2 and false.
struct aes64_t {
  intcore_fixture_t f{"rv64i_zkne_zknd"};
  reg_t op(uint32_t match, reg_t a, reg_t b = 0) { return run_rr(f, match, a, b); }
  reg_t op1(uint32_t bits, reg_t a) { return run_rr(f, bits, a, 0, false); }
  // The eleven round keys, two doublewords each.
  std::array<std::array<uint64_t, 2>, 11> key_schedule(const uint8_t* key) {
    std::array<std::array<uint64_t, 2>, 11> rk;
    uint64_t k0 = le64(key), k1 = le64(key + 8);
    rk[0] = {k0, k1};
    for (unsigned i = 0; i < 10; i++) {
      // Each round i yields the next key pair: ks1i on the high doubleword with round i, then ks2
      // folds that into k0, and the second ks2 needs the already updated k0, so the two lines
      // cannot swap.
      const uint64_t t = op1(INSN_aes64ks1i | rnum(i), k1);
      k0 = op(INSN_aes64ks2, t, k0);
      k1 = op(INSN_aes64ks2, k0, k1);
      rk[i + 1] = {k0, k1};
    }
    return rk;
  }
};

TEST(Aes, Fips197C1ForwardAndInverseAtXlen64) {
  aes64_t h;
  const auto rk = h.key_schedule(kAesKey);
  // FIPS-197 C.1 round[10].k_sch: 13111d7fe3944a17f307a78b4d2b30c5.
  EXPECT_EQ(rk[10][0], 0x174a94e37f1d1113u);
  EXPECT_EQ(rk[10][1], 0xc5302b4d8ba707f3u);
  // The initial AddRoundKey with round key 0.
  uint64_t s0 = le64(kAesPlain) ^ rk[0][0], s1 = le64(kAesPlain + 8) ^ rk[0][1];
  for (unsigned r = 1; r < 10; r++) {
    // Both halves come from the old s0 and s1 before either is overwritten; aes64esm(s0, s1) gives
    // the low doubleword of the next state and the swapped operands give the high one.
    const uint64_t n0 = h.op(INSN_aes64esm, s0, s1), n1 = h.op(INSN_aes64esm, s1, s0);
    s0 = n0 ^ rk[r][0];
    s1 = n1 ^ rk[r][1];
    // After round 1 the state must equal FIPS-197's round[2].start, which pins down a fault to the
    // first round.
    if (r == 1) {
      // round[2].start: 89d810e8855ace682d1843d8cb128fe4
      EXPECT_EQ(s0, 0x68ce5a85e810d889u);
      EXPECT_EQ(s1, 0xe48f12cbd843182du);
    }
  }
  // The last round uses aes64es, which leaves out MixColumns.
  const uint64_t c0 = h.op(INSN_aes64es, s0, s1) ^ rk[10][0], c1 = h.op(INSN_aes64es, s1, s0) ^ rk[10][1];
  EXPECT_EQ(c0, le64(kAesCipher));
  EXPECT_EQ(c1, le64(kAesCipher + 8));

  // The equivalent inverse cipher: middle round keys through aes64im.
  s0 = c0 ^ rk[10][0];
  // Undoes the final AddRoundKey so the loop below can walk rounds 9 down to 1.
  s1 = c1 ^ rk[10][1];
  // The unsigned r stops cleanly: after r = 1 it becomes 0 and the test 0 >= 1 ends the loop.
  for (unsigned r = 9; r >= 1; r--) {
    const uint64_t n0 = h.op(INSN_aes64dsm, s0, s1), n1 = h.op(INSN_aes64dsm, s1, s0);
    // The equivalent inverse cipher needs the middle round keys passed through InvMixColumns,
    // which aes64im provides.
    s0 = n0 ^ h.op1(INSN_aes64im, rk[r][0]);
    s1 = n1 ^ h.op1(INSN_aes64im, rk[r][1]);
  }
  // aes64ds has no InvMixColumns, so the first round key is added plainly.
  EXPECT_EQ(h.op(INSN_aes64ds, s0, s1) ^ rk[0][0], le64(kAesPlain));
  EXPECT_EQ(h.op(INSN_aes64ds, s1, s0) ^ rk[0][1], le64(kAesPlain + 8));
}

TEST(Aes, Fips197C1ForwardAndInverseAtXlen32) {
  aes64_t h;
  // The RV32 test reuses the RV64 hart's key schedule and aes64im, splitting each doubleword into
  // two words with word().
  const auto rk64 = h.key_schedule(kAesKey);
  intcore_fixture_t f("rv32i_zkne_zknd");
  auto word = [](const std::array<uint64_t, 2>& k, unsigned i) { return uint32_t(k[i / 2] >> (32 * (i % 2))); };
  // One round: column c takes byte b of word perm[c][b], accumulated onto t.
  auto round = [&f](uint32_t match, const uint32_t s[4], const uint32_t k[4], bool inverse, uint32_t out[4]) {
    for (unsigned c = 0; c < 4; c++) {
      reg_t t = k[c];
      for (unsigned b = 0; b < 4; b++) {
        // ShiftRows appears as the byte source: in column 0 the forward round reads bytes 0 to 3
        // from words 0, 1, 2, 3, and the inverse reads them from words 0, 3, 2, 1.
        const unsigned src = inverse ? (c + 4 - b) % 4 : (c + b) % 4;
        // Each aes32 step XORs its transformed byte into rs1, so t starts as the round-key word
        // and collects four steps.
        t = run_rr(f, match | bs(b), t, s[src]);
      }
      out[c] = uint32_t(t);
    }
  };
  uint32_t s[4], k[4], n[4];
  // For i = 0 and 1, 4*(i & ~1) is 0 and the shift picks the low or high word of bytes 0 to 7; for
  // i = 2 and 3 it reads from byte 8.
  for (unsigned i = 0; i < 4; i++) s[i] = uint32_t(le64(kAesPlain + 4 * (i & ~1u)) >> (32 * (i % 2))) ^ word(rk64[0], i);
  for (unsigned r = 1; r <= 10; r++) {
    for (unsigned i = 0; i < 4; i++) k[i] = word(rk64[r], i);
    // Rounds 1 to 9 use aes32esmi with MixColumns; round 10 uses aes32esi.
    round(r < 10 ? INSN_aes32esmi : INSN_aes32esi, s, k, false, n);
    memcpy(s, n, sizeof s);
  }
  for (unsigned i = 0; i < 4; i++) EXPECT_EQ(s[i], uint32_t(le64(kAesCipher + 4 * (i & ~1u)) >> (32 * (i % 2)))) << i;

  // Because round() adds its key first, the state only needs round key 10 removed before the
  // inverse rounds.
  for (unsigned i = 0; i < 4; i++) s[i] ^= word(rk64[10], i);
  for (unsigned r = 9; r >= 1; r--) {
    const uint64_t im0 = h.op1(INSN_aes64im, rk64[r][0]), im1 = h.op1(INSN_aes64im, rk64[r][1]);
    for (unsigned i = 0; i < 4; i++) k[i] = uint32_t((i < 2 ? im0 : im1) >> (32 * (i % 2)));
    round(INSN_aes32dsmi, s, k, true, n);
    memcpy(s, n, sizeof s);
  }
  for (unsigned i = 0; i < 4; i++) k[i] = word(rk64[0], i);
  round(INSN_aes32dsi, s, k, true, n);
  for (unsigned i = 0; i < 4; i++) EXPECT_EQ(n[i], uint32_t(le64(kAesPlain + 4 * (i & ~1u)) >> (32 * (i % 2)))) << i;
}

// Hand-worked answers for an all-zero state, where every S-box lookup of 0 gives 0x63 forward and
// 0x52 inverse.
TEST(Aes, CornerValuesWorkedByHand) {
  aes64_t h;
  // Round 0 XORs round constant 0x01 into the low byte of each 0x63636363 word; round 10 adds no
  // constant.
  EXPECT_EQ(h.op1(INSN_aes64ks1i | rnum(0), 0), 0x6363636263636362u);
  EXPECT_EQ(h.op1(INSN_aes64ks1i | rnum(10), 0), 0x6363636363636363u);
  EXPECT_EQ(h.op(INSN_aes64es, 0, 0), 0x6363636363636363u);
  EXPECT_EQ(h.op(INSN_aes64esm, 0, 0), 0x6363636363636363u);
  EXPECT_EQ(h.op(INSN_aes64ds, 0, 0), 0x5252525252525252u);
  EXPECT_EQ(h.op(INSN_aes64dsm, 0, 0), 0x5252525252525252u);
  EXPECT_EQ(h.op1(INSN_aes64im, 0), 0u);
  intcore_fixture_t f("rv32i_zkne_zknd_zksed");
  EXPECT_EQ(run_rr(f, INSN_aes32esi, 0, 0), 0x63u);
  // The mixed column of (0x63, 0, 0, 0) is c6 63 63 a5; bit 31 is set, so the 32-bit result is
  // held sign-extended.
  EXPECT_EQ(run_rr(f, INSN_aes32esmi, 0, 0), 0xffffffffa56363c6u);
  EXPECT_EQ(run_rr(f, INSN_aes32dsi, 0, 0), 0x52u);
  EXPECT_EQ(run_rr(f, INSN_aes32dsmi, 0, 0), 0x50a7f451u);
  EXPECT_EQ(run_rr(f, INSN_sm4ed, 0, 0), 0x5b5bd58eu);
  EXPECT_EQ(run_rr(f, INSN_sm4ks, 0, 0), 0xffffffffc01a6bd6u);
  // bs = 3 reads rs2 bits 31:24 and puts the substituted byte in bits 31:24.
  EXPECT_EQ(run_rr(f, INSN_aes32esi | bs(3), 0, 0x53000000), sext32(0xed000000));
  // rs1's high word is ignored at XLEN 64 and the result is sign-extended.
  intcore_fixture_t g("rv64i_zknh_zksed");
  // Only the low word 1 is summed, so the expected value is sum0 of 1.
  EXPECT_EQ(run_rr(g, INSN_sha256sum0, 0xffffffff00000001, 0, false), sext32(std::rotr(1u, 2) ^ std::rotr(1u, 13) ^ std::rotr(1u, 22)));
  EXPECT_EQ(run_rr(g, INSN_sm4ed, 0x1234567800000000, 0), 0x5b5bd58eu);
}

// ---- SHA-2 ---------------------------------------------------------------------------
// The constants of FIPS 180-4: the first bits of the fractional parts of the
// square and cube roots of the first primes, by Newton's method in binary128.
std::vector<unsigned> primes(unsigned n) {
  // Trial division by the primes found so far.
  std::vector<unsigned> p;
  for (unsigned c = 2; p.size() < n; c++) {
    bool prime = true;
    for (unsigned d : p)
      if (c % d == 0) prime = false;
    if (prime) p.push_back(c);
  }
  return p;
}
uint64_t frac_root(unsigned p, int k, unsigned bits) {
  // A long-double root seeds six Newton steps in binary128; the fraction is then doubled `bits`
  // times and truncated, so sqrt(2) gives 0x6a09e667 at 32 bits.
  __float128 x = k == 2 ? __builtin_sqrtl(p) : __builtin_cbrtl(p);
  for (int i = 0; i < 6; i++) x = k == 2 ? (x + p / x) / 2 : x - (x * x * x - p) / (3 * x * x);
  const uint64_t ip = uint64_t(x);
  __float128 frac = x - ip;
  for (unsigned i = 0; i < bits; i++) frac *= 2;
  return uint64_t(frac);
}

TEST(Sha256, DigestOfAbcWithTheHartsSigmaFunctions) {
  intcore_fixture_t f("rv64i_zknh");
  auto fn = [&f](uint32_t match, uint32_t x) { return uint32_t(run_rr(f, match, x, 0, false)); };
  const auto p = primes(64);
  uint32_t K[64], H[8];
  for (unsigned i = 0; i < 64; i++) K[i] = uint32_t(frac_root(p[i], 3, 32));
  for (unsigned i = 0; i < 8; i++) H[i] = uint32_t(frac_root(p[i], 2, 32));
  ASSERT_EQ(K[0], 0x428a2f98u);
  ASSERT_EQ(H[0], 0x6a09e667u);
  // The one padded block of "abc": bytes 61 62 63 with the 0x80 end bit, and W[15] = 24 as the
  // length in bits.
  uint32_t W[64] = {0x61626380};
  W[15] = 24;
  for (unsigned t = 16; t < 64; t++)
    W[t] = fn(INSN_sha256sig1, W[t - 2]) + W[t - 7] + fn(INSN_sha256sig0, W[t - 15]) + W[t - 16];
  // ff stands in for SHA-256's working variable f, since f names the fixture.
  uint32_t a = H[0], b = H[1], c = H[2], d = H[3], e = H[4], g = H[6], h = H[7], ff = H[5];
  for (unsigned t = 0; t < 64; t++) {
    const uint32_t t1 = h + fn(INSN_sha256sum1, e) + ((e & ff) ^ (~e & g)) + K[t] + W[t];
    const uint32_t t2 = fn(INSN_sha256sum0, a) + ((a & b) ^ (a & c) ^ (b & c));
    h = g;
    g = ff;
    ff = e;
    e = d + t1;
    d = c;
    c = b;
    b = a;
    a = t1 + t2;
  }
  const uint32_t digest[8] = {H[0] + a, H[1] + b, H[2] + c, H[3] + d, H[4] + e, H[5] + ff, H[6] + g, H[7] + h};
  const uint32_t want[8] = {0xba7816bf, 0x8f01cfea, 0x414140de, 0x5dae2223,
                            0xb00361a3, 0x96177a9c, 0xb410ff61, 0xf20015ad};
  for (unsigned i = 0; i < 8; i++) EXPECT_EQ(digest[i], want[i]) << i;
}

// The four SHA-512 functions as one hart computes them: whole at XLEN 64,
// from the two halves at XLEN 32.
struct sha512_fns_t {
  explicit sha512_fns_t(bool rv64) : f(rv64 ? "rv64i_zknh" : "rv32i_zknh"), rv64(rv64) {}
  intcore_fixture_t f;
  bool rv64;
  // At XLEN 32 each half comes from its own instruction: the high op takes (hi, lo) and the low op
  // takes (lo, hi). For sum0r and sum1r the same instruction serves both halves, with the operands
  // swapped.
  uint64_t halves(uint32_t hi_op, uint32_t lo_op, uint64_t x) {
    const uint32_t lo = uint32_t(x), hi = uint32_t(x >> 32);
    return (uint64_t(uint32_t(run_rr(f, hi_op, hi, lo))) << 32) | uint32_t(run_rr(f, lo_op, lo, hi));
  }
  uint64_t sig0(uint64_t x) {
    return rv64 ? run_rr(f, INSN_sha512sig0, x, 0, false) : halves(INSN_sha512sig0h, INSN_sha512sig0l, x);
  }
  uint64_t sig1(uint64_t x) {
    return rv64 ? run_rr(f, INSN_sha512sig1, x, 0, false) : halves(INSN_sha512sig1h, INSN_sha512sig1l, x);
  }
  uint64_t sum0(uint64_t x) {
    return rv64 ? run_rr(f, INSN_sha512sum0, x, 0, false) : halves(INSN_sha512sum0r, INSN_sha512sum0r, x);
  }
  uint64_t sum1(uint64_t x) {
    return rv64 ? run_rr(f, INSN_sha512sum1, x, 0, false) : halves(INSN_sha512sum1r, INSN_sha512sum1r, x);
  }
};

// The bool parameter picks XLEN 64, true, or the XLEN-32 halves, false.
class Sha512 : public ::testing::TestWithParam<bool> {};

TEST_P(Sha512, DigestOfAbcWithTheHartsSigmaFunctions) {
  sha512_fns_t fns(GetParam());
  const auto p = primes(80);
  uint64_t K[80], H[8];
  for (unsigned i = 0; i < 80; i++) K[i] = frac_root(p[i], 3, 64);
  for (unsigned i = 0; i < 8; i++) H[i] = frac_root(p[i], 2, 64);
  ASSERT_EQ(K[0], 0x428a2f98d728ae22u);
  ASSERT_EQ(K[79], 0x6c44198c4a475817u);
  ASSERT_EQ(H[0], 0x6a09e667f3bcc908u);
  uint64_t W[80] = {0x6162638000000000};
  W[15] = 24;
  for (unsigned t = 16; t < 80; t++) W[t] = fns.sig1(W[t - 2]) + W[t - 7] + fns.sig0(W[t - 15]) + W[t - 16];
  uint64_t v[8];
  memcpy(v, H, sizeof v);
  for (unsigned t = 0; t < 80; t++) {
    const uint64_t t1 = v[7] + fns.sum1(v[4]) + ((v[4] & v[5]) ^ (~v[4] & v[6])) + K[t] + W[t];
    const uint64_t t2 = fns.sum0(v[0]) + ((v[0] & v[1]) ^ (v[0] & v[2]) ^ (v[1] & v[2]));
    // Shifting v up by one makes h = g through b = a at once; v[4] then holds the old d plus t1,
    // and v[0] becomes the new a.
    memmove(v + 1, v, 7 * sizeof v[0]);
    v[4] += t1;
    v[0] = t1 + t2;
  }
  const uint64_t want[8] = {0xddaf35a193617aba, 0xcc417349ae204131, 0x12e6fa4e89a97ea2, 0x0a9eeee64b55d39a,
                            0x2192992a274fc1a8, 0x36ba3c23a3feebbd, 0x454d4423643ce80e, 0x2a9ac94fa54ca49f};
  for (unsigned i = 0; i < 8; i++) EXPECT_EQ(H[i] + v[i], want[i]) << i;
}

INSTANTIATE_TEST_SUITE_P(Xlen, Sha512, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "rv64" : "rv32_halves"; });

// ---- SM3 and SM4 ---------------------------------------------------------------------------
TEST(Sm3, DigestOfAbcWithTheHartsPermutations) {
  intcore_fixture_t f("rv32i_zksh");
  // SM3's P0 and P1 come from the hart; the expansion and compression are written out in C++.
  auto P0 = [&f](uint32_t x) { return uint32_t(run_rr(f, INSN_sm3p0, x, 0, false)); };
  auto P1 = [&f](uint32_t x) { return uint32_t(run_rr(f, INSN_sm3p1, x, 0, false)); };
  // n % 32 keeps the rotate in range, since rol(T, j) is called with j up to 63.
  auto rol = [](uint32_t x, unsigned n) { return std::rotl(x, int(n % 32)); };
  const uint32_t IV[8] = {0x7380166f, 0x4914b2b9, 0x172442d7, 0xda8a0600,
                          0xa96f30bc, 0x163138aa, 0xe38dee4d, 0xb0fb0e4e};
  uint32_t W[68] = {0x61626380}, W1[64];
  W[15] = 24;
  for (unsigned j = 16; j < 68; j++)
    W[j] = P1(W[j - 16] ^ W[j - 9] ^ rol(W[j - 3], 15)) ^ rol(W[j - 13], 7) ^ W[j - 6];
  // W1 is the second message expansion, W[j] ^ W[j+4].
  for (unsigned j = 0; j < 64; j++) W1[j] = W[j] ^ W[j + 4];
  uint32_t A = IV[0], B = IV[1], C = IV[2], D = IV[3], E = IV[4], F = IV[5], G = IV[6], H = IV[7];
  for (unsigned j = 0; j < 64; j++) {
    const uint32_t T = j < 16 ? 0x79cc4519 : 0x7a879d8a;
    const uint32_t SS1 = rol(rol(A, 12) + E + rol(T, j), 7);
    const uint32_t SS2 = SS1 ^ rol(A, 12);
    const uint32_t FF = j < 16 ? (A ^ B ^ C) : ((A & B) | (A & C) | (B & C));
    const uint32_t GG = j < 16 ? (E ^ F ^ G) : ((E & F) | (~E & G));
    const uint32_t TT1 = FF + D + SS2 + W1[j];
    const uint32_t TT2 = GG + H + SS1 + W[j];
    D = C;
    C = rol(B, 9);
    B = A;
    A = TT1;
    H = G;
    G = rol(F, 19);
    F = E;
    E = P0(TT2);
  }
  const uint32_t out[8] = {A ^ IV[0], B ^ IV[1], C ^ IV[2], D ^ IV[3], E ^ IV[4], F ^ IV[5], G ^ IV[6], H ^ IV[7]};
  const uint32_t want[8] = {0x66c7f0f4, 0x62eeedd9, 0xd1f2d46b, 0xdc10e4e2,
                            0x4167c487, 0x5cf2f7a2, 0x297da02b, 0x8f4ba8e0};
  for (unsigned i = 0; i < 8; i++) EXPECT_EQ(out[i], want[i]) << i;
}

class Sm4 : public ::testing::TestWithParam<bool> {};

TEST_P(Sm4, StandardExampleWithTheHartsRoundSteps) {
  intcore_fixture_t f(GetParam() ? "rv64i_zksed" : "rv32i_zksed");
  // The instructions work on words as loaded little-endian from the
  // standard's big-endian byte strings: every word here is byte-swapped.
  auto le = [](uint32_t w) { return __builtin_bswap32(w); };
  // T (or T') of x XORed into acc: four byte steps.
  auto steps = [&f](uint32_t match, uint32_t acc, uint32_t x) {
    reg_t t = acc;
    // Each byte-select step XORs one substituted-and-mixed byte of x into the accumulator, so four
    // steps with bs 0 to 3 complete one T transform.
    for (unsigned b = 0; b < 4; b++) t = run_rr(f, match | bs(b), t, x);
    return uint32_t(t);
  };
  const uint32_t MK[4] = {0x01234567, 0x89abcdef, 0xfedcba98, 0x76543210};
  const uint32_t FK[4] = {0xa3b1bac6, 0x56aa3350, 0x677d9197, 0xb27022dc};
  uint32_t K[36], rk[32], X[36];
  for (unsigned i = 0; i < 4; i++) K[i] = le(MK[i] ^ FK[i]);
  for (unsigned i = 0; i < 32; i++) {
    uint32_t ck = 0;
    // Byte j of CK_i is (4i + j) * 7 mod 256: for i = 0 that is 00 07 0e 15.
    for (unsigned j = 0; j < 4; j++) ck = (ck << 8) | ((4 * i + j) * 7 % 256);
    // Each new key word is K[i] XORed with T' of the next three words and CK_i, which is why K
    // keeps four words ahead of rk.
    K[i + 4] = steps(INSN_sm4ks, K[i], K[i + 1] ^ K[i + 2] ^ K[i + 3] ^ le(ck));
    rk[i] = K[i + 4];
  }
  EXPECT_EQ(le(rk[0]), 0xf12186f9u);
  EXPECT_EQ(le(rk[31]), 0x9124a012u);
  for (unsigned i = 0; i < 4; i++) X[i] = le(MK[i]);
  for (unsigned i = 0; i < 32; i++) X[i + 4] = steps(INSN_sm4ed, X[i], X[i + 1] ^ X[i + 2] ^ X[i + 3] ^ rk[i]);
  // The ciphertext comes out as X[35] down to X[32].
  EXPECT_EQ(le(X[35]), 0x681edf34u);
  EXPECT_EQ(le(X[34]), 0xd206965eu);
  EXPECT_EQ(le(X[33]), 0x86b3e94fu);
  EXPECT_EQ(le(X[32]), 0x536e4246u);
}

INSTANTIATE_TEST_SUITE_P(Xlen, Sm4, ::testing::Bool(), [](const auto& info) { return info.param ? "rv64" : "rv32"; });

// ---- admission ---------------------------------------------------------------------------------
struct admit_case {
  const char* isa;
  uint32_t bits;
  bool executes;
};

// Each row pairs an ISA string with one encoding and says whether it executes or traps with cause
// 2. The rows cover reserved round numbers above 10, key-schedule steps that either AES extension
// admits, and instructions that exist at only one XLEN. They also test SHA-2, SM3 and SM4 against
// the wrong extension and the zks and zkn groups.
const admit_case kAdmit[] = {
    {"rv64i_zknd_zkne", INSN_aes64ks1i | rnum(11), false},
    {"rv64i_zknd_zkne", INSN_aes64ks1i | rnum(15), false},
    {"rv64i_zknd", INSN_aes64ks1i | rnum(3), true},
    {"rv64i_zkne", INSN_aes64ks1i | rnum(3), true},
    {"rv64i_zknd", INSN_aes64ks2, true},
    {"rv64i_zkne", INSN_aes64ks2, true},
    {"rv64i_zknd", INSN_aes64es, false},
    {"rv64i_zkne", INSN_aes64im, false},
    {"rv64i_zkne", INSN_aes64esm, true},
    {"rv32i_zknh", INSN_sha512sig0, false},
    {"rv64i_zknh", INSN_sha512sig0h, false},
    {"rv64i_zkne", INSN_aes32esi, false},
    {"rv32i_zkne", INSN_aes32esi, true},
    {"rv32i_zknd", INSN_aes32esmi, false},
    {"rv32i_zkne", INSN_aes64es, false},
    {"rv64i_zknh", INSN_sha256sig0, true},
    {"rv64i_zksh", INSN_sha256sig0, false},
    {"rv64i_zksh", INSN_sm3p1, true},
    {"rv64i_zksed", INSN_sm3p1, false},
    {"rv64i_zks", INSN_sm4ks, true},
    {"rv64i_zkn", INSN_sha512sum1, true},
    {"rv64i_zkn", INSN_sm4ed, false},
};

class CryptoAdmission : public ::testing::TestWithParam<admit_case> {};

TEST_P(CryptoAdmission, ExtensionXlenAndRoundNumber) {
  const admit_case& c = GetParam();
  intcore_fixture_t f(c.isa);
  // rd is set to x5 so the trap value must repeat the full encoding, rd included.
  const uint32_t bits = c.bits | (5 << 7);
  const auto t = f.try_exec(bits);
  if (c.executes) {
    EXPECT_FALSE(t.has_value()) << std::hex << bits;
  } else {
    ASSERT_TRUE(t.has_value()) << std::hex << bits;
    EXPECT_EQ(t->cause, 2u);
    EXPECT_EQ(t->tval, bits);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, CryptoAdmission, ::testing::ValuesIn(kAdmit));

TEST(Crypto, EBuildAndLoggedBuild) {
  intcore_fixture_t f("rv32e_zknh");
  // An E build has only 16 registers, so rd x16 is refused with cause 2.
  const auto t = f.try_exec(with_regs(INSN_sha256sig0, 16, 1));
  ASSERT_TRUE(t.has_value());
  EXPECT_EQ(t->cause, 2u);
  intcore_fixture_t g("rv64i_zknh");
  g.hart->enable_log_commits();
  g.x(1) = 1;
  // With commit logging on, a write to x0 still records the computed value under register 0, while
  // x0 itself stays zero; 3 >> 3 drops the shift term of sig0(1), leaving rotr7 ^ rotr18.
  g.exec(with_regs(INSN_sha256sig0, 0, 1));
  ASSERT_EQ(g.st().reg_write_log.count(0), 1u);
  EXPECT_EQ(g.st().reg_write_log.at(0).v[0], sext32(std::rotr(1u, 7) ^ std::rotr(1u, 18)));
  EXPECT_EQ(g.x(0), 0u);
}

}  // namespace
