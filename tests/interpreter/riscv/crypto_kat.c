/* Published known-answer vectors run through the scalar crypto
   instructions: AES-128 and AES-256 (FIPS-197 appendix C, encryption and
   decryption), SHA-256 and SHA-512 (FIPS 180-4 examples), SM3 (GB/T 32905
   example) and SM4 (GB/T 32907 example).  The SHA-2 constants come from
   gen_sha_consts.py. */
#include "check.h"

typedef uint64_t u64;
typedef uint32_t u32;
typedef uint8_t u8;

/* OP2(name) defines a static inline function that issues the one instruction with that mnemonic on
   two register operands and returns rd; volatile stops the compiler from dropping or merging the
   calls, so every call issues its instruction. */
#define OP2(name)                                                       \
  static inline u64 name(u64 a, u64 b) {                                \
    u64 r;                                                              \
    __asm__ volatile(#name " %0, %1, %2" : "=r"(r) : "r"(a), "r"(b));   \
    return r;                                                           \
  }
#define OP1(name)                                                       \
  static inline u64 name(u64 a) {                                       \
    u64 r;                                                              \
    __asm__ volatile(#name " %0, %1" : "=r"(r) : "r"(a));               \
    return r;                                                           \
  }
/* Each instantiation gives a function named after its instruction; OP1 does the same for
   instructions with a single source register. */
OP2(aes64es) OP2(aes64esm) OP2(aes64ds) OP2(aes64dsm) OP2(aes64ks2)
OP1(aes64im)
OP1(sha256sig0) OP1(sha256sig1) OP1(sha256sum0) OP1(sha256sum1)
OP1(sha512sig0) OP1(sha512sig1) OP1(sha512sum0) OP1(sha512sum1)
OP1(sm3p0) OP1(sm3p1)

#define KS1I(r, a, n) __asm__ volatile("aes64ks1i %0, %1, " #n : "=r"(r) : "r"(a))
#define SM4(op, r, t, bs) __asm__ volatile(#op " %0, %0, %1, " #bs : "+r"(r) : "r"(t))

extern const u32 sha256_k[64], sha256_h0[8];
extern const u64 sha512_k[80], sha512_h0[8];

/* pad calls these two functions; with no C library the program has to define them, and GCC may
   also emit calls to them for array initialisation or copying. */
void *memset(void *d, int c, size_t n) {
  u8 *p = d;
  while (n--) *p++ = (u8)c;
  return d;
}
void *memcpy(void *d, const void *s, size_t n) {
  u8 *p = d;
  const u8 *q = s;
  while (n--) *p++ = *q++;
  return d;
}

/* The loop runs from the last byte down, so p[0] ends up as the low byte; bytes 00 01 ... 07 give
   0x0706050403020100. */
static u64 le64(const u8 *p) {
  u64 v = 0;
  for (int i = 7; i >= 0; i--) v = (v << 8) | p[i];
  return v;
}
static u32 be32(const u8 *p) { return (u32)p[0] << 24 | (u32)p[1] << 16 | (u32)p[2] << 8 | p[3]; }
static u64 be64(const u8 *p) { return (u64)be32(p) << 32 | be32(p + 4); }
static u32 le32(const u8 *p) { return (u32)p[3] << 24 | (u32)p[2] << 16 | (u32)p[1] << 8 | p[0]; }
/* The & 31 keeps the second shift below 32, so rol32(x, 0) is x rather than an undefined 32-bit
   shift; sm3 relies on this when j % 32 is 0. */
static u32 rol32(u32 x, int n) { return (x << n) | (x >> ((32 - n) & 31)); }
static u32 ror32(u32 x, int n) { return (x >> n) | (x << ((32 - n) & 31)); }

static int equal(const u8 *a, const u8 *b, int n) {
  for (int i = 0; i < n; i++)
    if (a[i] != b[i]) return 0;
  return 1;
}

/* Accepts lowercase hex digits only and checks none of them; a trailing odd digit is dropped.
   Returns the number of bytes written, and out must hold half the string's length. */
static int unhex(u8 *out, const char *s) {
  int n = 0;
  for (; s[0] && s[1]; s += 2) {
    int v = 0;
    for (int k = 0; k < 2; k++) {
      char c = s[k];
      v = v * 16 + (c <= '9' ? c - '0' : c - 'a' + 10);
    }
    out[n++] = (u8)v;
  }
  return n;
}

/* ---- AES -------------------------------------------------------------- */

static void aes128_schedule(u64 rk[22], const u8 key[16]) {
  /* Each round key is two little-endian 64-bit words, so the 11 keys fill rk[0..21]. */
  rk[0] = le64(key);
  rk[1] = le64(key + 8);
  u64 t;
/* Step i applies aes64ks1i with round number i to the upper word of the previous key; aes64ks2
   then combines the result with the lower word, and a second aes64ks2 derives the new upper word. */
#define AES128_STEP(i)                           \
  KS1I(t, rk[2 * i + 1], i);                     \
  rk[2 * i + 2] = aes64ks2(t, rk[2 * i]);        \
  rk[2 * i + 3] = aes64ks2(rk[2 * i + 2], rk[2 * i + 1]);
  AES128_STEP(0) AES128_STEP(1) AES128_STEP(2) AES128_STEP(3) AES128_STEP(4)
  AES128_STEP(5) AES128_STEP(6) AES128_STEP(7) AES128_STEP(8) AES128_STEP(9)
}

/* Builds 15 round keys in 30 words: 4 from the key, then 7 STEP and 6 ODD pairs, where STEP(6)
   writes rk[28] and rk[29]. ODD uses round number 10 on the latest upper word in place of a round
   constant. */
static void aes256_schedule(u64 rk[30], const u8 key[32]) {
  for (int i = 0; i < 4; i++) rk[i] = le64(key + 8 * i);
  u64 t;
#define AES256_STEP(i)                                  \
  KS1I(t, rk[4 * i + 3], i);                            \
  rk[4 * i + 4] = aes64ks2(t, rk[4 * i]);               \
  rk[4 * i + 5] = aes64ks2(rk[4 * i + 4], rk[4 * i + 1]);
#define AES256_ODD(i)                                   \
  KS1I(t, rk[4 * i + 5], 10);                           \
  rk[4 * i + 6] = aes64ks2(t, rk[4 * i + 2]);           \
  rk[4 * i + 7] = aes64ks2(rk[4 * i + 6], rk[4 * i + 3]);
  AES256_STEP(0) AES256_ODD(0) AES256_STEP(1) AES256_ODD(1)
  AES256_STEP(2) AES256_ODD(2) AES256_STEP(3) AES256_ODD(3)
  AES256_STEP(4) AES256_ODD(4) AES256_STEP(5) AES256_ODD(5)
  AES256_STEP(6)
}

static void aes_encrypt(u8 out[16], const u8 in[16], const u64 *rk, int rounds) {
  /* The state is two 64-bit halves, bytes 0 to 7 in the low one; the first round key is XORed in
     before any round. */
  u64 s0 = le64(in) ^ rk[0], s1 = le64(in + 8) ^ rk[1];
  for (int r = 1; r < rounds; r++) {
    /* Each output half needs both input halves, and swapping the arguments yields the other half;
       both are computed from the old s0 and s1 before either is overwritten. */
    u64 n0 = aes64esm(s0, s1), n1 = aes64esm(s1, s0);
    s0 = n0 ^ rk[2 * r];
    s1 = n1 ^ rk[2 * r + 1];
  }
  /* The final round skips MixColumns and uses round key 2*rounds; with 10 rounds these are rk[20]
     and rk[21]. */
  u64 n0 = aes64es(s0, s1) ^ rk[2 * rounds], n1 = aes64es(s1, s0) ^ rk[2 * rounds + 1];
  for (int i = 0; i < 8; i++) {
    out[i] = (u8)(n0 >> (8 * i));
    out[8 + i] = (u8)(n1 >> (8 * i));
  }
}

/* The equivalent inverse cipher: middle round keys through InvMixColumns. */
static void aes_decrypt(u8 out[16], const u8 in[16], const u64 *rk, int rounds) {
  /* Decryption starts with the last round key and walks r from rounds-1 down to 1. */
  u64 s0 = le64(in) ^ rk[2 * rounds], s1 = le64(in + 8) ^ rk[2 * rounds + 1];
  for (int r = rounds - 1; r > 0; r--) {
    u64 n0 = aes64dsm(s0, s1), n1 = aes64dsm(s1, s0);
    s0 = n0 ^ aes64im(rk[2 * r]);
    s1 = n1 ^ aes64im(rk[2 * r + 1]);
  }
  u64 n0 = aes64ds(s0, s1) ^ rk[0], n1 = aes64ds(s1, s0) ^ rk[1];
  for (int i = 0; i < 8; i++) {
    out[i] = (u8)(n0 >> (8 * i));
    out[8 + i] = (u8)(n1 >> (8 * i));
  }
}

/* ---- SHA-256 and SHA-512 ---------------------------------------------- */

/* Pads msg into blocks of bsize bytes (length field lbytes); returns the
   number of blocks. */
static int pad(u8 *buf, const char *msg, int bsize, int lbytes) {
  int n = 0;
  while (msg[n]) n++;
  /* Rounds message + 0x80 + length field up to whole blocks: "abc" with 64-byte blocks gives
     3+1+8=12, one block of 64; the 56-byte message gives 65, two blocks of 128 bytes. */
  int total = ((n + 1 + lbytes + bsize - 1) / bsize) * bsize;
  memset(buf, 0, total);
  memcpy(buf, msg, n);
  buf[n] = 0x80;
  u64 bits = (u64)n * 8;
  /* Only the low 8 bytes of the length field are written, big-endian; with a 16-byte field the
     upper bytes stay zero from the memset. */
  for (int i = 0; i < 8; i++) buf[total - 1 - i] = (u8)(bits >> (8 * i));
  return total / bsize;
}

static void sha256(u8 out[32], const char *msg) {
  /* The static 256-byte buffer holds at most four 64-byte blocks and is shared by every call. */
  static u8 buf[256];
  int blocks = pad(buf, msg, 64, 8);
  u32 h[8];
  for (int i = 0; i < 8; i++) h[i] = sha256_h0[i];
  for (int b = 0; b < blocks; b++) {
    u32 w[64];
    for (int i = 0; i < 16; i++) w[i] = be32(buf + 64 * b + 4 * i);
    for (int i = 16; i < 64; i++)
      w[i] = (u32)sha256sig1(w[i - 2]) + w[i - 7] + (u32)sha256sig0(w[i - 15]) + w[i - 16];
    u32 a = h[0], bb = h[1], c = h[2], d = h[3], e = h[4], f = h[5], g = h[6], hh = h[7];
    for (int i = 0; i < 64; i++) {
      u32 t1 = hh + (u32)sha256sum1(e) + ((e & f) ^ (~e & g)) + sha256_k[i] + w[i];
      u32 t2 = (u32)sha256sum0(a) + ((a & bb) ^ (a & c) ^ (bb & c));
      hh = g; g = f; f = e; e = d + t1; d = c; c = bb; bb = a; a = t1 + t2;
    }
    h[0] += a; h[1] += bb; h[2] += c; h[3] += d;
    h[4] += e; h[5] += f; h[6] += g; h[7] += hh;
  }
  /* Writes each word big-endian: for i = 5, the byte is h[1] >> 16. */
  for (int i = 0; i < 32; i++) out[i] = (u8)(h[i / 4] >> (24 - 8 * (i % 4)));
}

static void sha512(u8 out[64], const char *msg) {
  static u8 buf[256];
  /* With 128-byte blocks and a 16-byte length field, "abc" gives 3+1+16=20, which pads to a single
     block. */
  int blocks = pad(buf, msg, 128, 16);
  u64 h[8];
  for (int i = 0; i < 8; i++) h[i] = sha512_h0[i];
  for (int b = 0; b < blocks; b++) {
    u64 w[80];
    for (int i = 0; i < 16; i++) w[i] = be64(buf + 128 * b + 8 * i);
    for (int i = 16; i < 80; i++)
      w[i] = sha512sig1(w[i - 2]) + w[i - 7] + sha512sig0(w[i - 15]) + w[i - 16];
    u64 a = h[0], bb = h[1], c = h[2], d = h[3], e = h[4], f = h[5], g = h[6], hh = h[7];
    for (int i = 0; i < 80; i++) {
      u64 t1 = hh + sha512sum1(e) + ((e & f) ^ (~e & g)) + sha512_k[i] + w[i];
      u64 t2 = sha512sum0(a) + ((a & bb) ^ (a & c) ^ (bb & c));
      hh = g; g = f; f = e; e = d + t1; d = c; c = bb; bb = a; a = t1 + t2;
    }
    h[0] += a; h[1] += bb; h[2] += c; h[3] += d;
    h[4] += e; h[5] += f; h[6] += g; h[7] += hh;
  }
  /* Writes the 64-bit words big-endian: for i = 9, the byte is h[1] >> 48. */
  for (int i = 0; i < 64; i++) out[i] = (u8)(h[i / 8] >> (56 - 8 * (i % 8)));
}

/* ---- SM3 -------------------------------------------------------------- */

static void sm3(u8 out[32], const char *msg) {
  static const u32 iv[8] = {0x7380166f, 0x4914b2b9, 0x172442d7, 0xda8a0600,
                            0xa96f30bc, 0x163138aa, 0xe38dee4d, 0xb0fb0e4e};
  static u8 buf[256];
  int blocks = pad(buf, msg, 64, 8);
  u32 v[8];
  for (int i = 0; i < 8; i++) v[i] = iv[i];
  for (int b = 0; b < blocks; b++) {
    u32 w[68], w1[64];
    for (int i = 0; i < 16; i++) w[i] = be32(buf + 64 * b + 4 * i);
    for (int j = 16; j < 68; j++)
      w[j] = (u32)sm3p1(w[j - 16] ^ w[j - 9] ^ rol32(w[j - 3], 15)) ^ rol32(w[j - 13], 7) ^ w[j - 6];
    /* W'[j] is w[j] XOR w[j+4], which uses the words up to w[67]. */
    for (int j = 0; j < 64; j++) w1[j] = w[j] ^ w[j + 4];
    u32 A = v[0], B = v[1], C = v[2], D = v[3], E = v[4], F = v[5], G = v[6], H = v[7];
    for (int j = 0; j < 64; j++) {
      u32 T = j < 16 ? 0x79cc4519 : 0x7a879d8a;
      /* j % 32 keeps the rotation of T below 32 for rounds 32 to 63. */
      u32 ss1 = rol32(rol32(A, 12) + E + rol32(T, j % 32), 7);
      u32 ss2 = ss1 ^ rol32(A, 12);
      u32 ff = j < 16 ? (A ^ B ^ C) : ((A & B) | (A & C) | (B & C));
      u32 gg = j < 16 ? (E ^ F ^ G) : ((E & F) | (~E & G));
      u32 tt1 = ff + D + ss2 + w1[j];
      u32 tt2 = gg + H + ss1 + w[j];
      D = C; C = rol32(B, 9); B = A; A = tt1;
      /* E takes P0 of TT2 through sm3p0. */
      H = G; G = rol32(F, 19); F = E; E = (u32)sm3p0(tt2);
    }
    /* Unlike SHA-2, the new chaining value is the XOR of the old one with the working registers,
       not their sum. */
    v[0] ^= A; v[1] ^= B; v[2] ^= C; v[3] ^= D;
    v[4] ^= E; v[5] ^= F; v[6] ^= G; v[7] ^= H;
  }
  for (int i = 0; i < 32; i++) out[i] = (u8)(v[i / 4] >> (24 - 8 * (i % 4)));
}

/* ---- SM4 -------------------------------------------------------------- */

/* The instructions work on words loaded little-endian from the byte
   stream, so the big-endian constants of the standard are byte-swapped. */
static u32 bswap32(u32 x) {
  return (x >> 24) | ((x >> 8) & 0xff00) | ((x << 8) & 0xff0000) | (x << 24);
}

static void sm4_encrypt(u8 out[16], const u8 in[16], const u8 key[16]) {
  static const u32 fk[4] = {0xa3b1bac6, 0x56aa3350, 0x677d9197, 0xb27022dc};
  u32 k[36], x[36];
  for (int i = 0; i < 4; i++) k[i] = le32(key + 4 * i) ^ bswap32(fk[i]);
  for (int i = 0; i < 32; i++) {
    u32 ck = 0;
    /* Byte j of word i is (4i+j)*7 modulo 256, through the u8 cast; i = 0 gives bytes 0, 7, 14,
       21, that is 0x00070e15. */
    for (int j = 0; j < 4; j++) ck = (ck << 8) | (u8)((4 * i + j) * 7);
    u64 t = k[i + 1] ^ k[i + 2] ^ k[i + 3] ^ bswap32(ck);
    u64 r = k[i];
    /* Each call folds in the byte of t chosen by the last operand, and the four calls make one
       round; r carries k[i] in and, through the "+r" constraint, k[i+4] out. */
    SM4(sm4ks, r, t, 0); SM4(sm4ks, r, t, 1); SM4(sm4ks, r, t, 2); SM4(sm4ks, r, t, 3);
    k[i + 4] = (u32)r;
  }
  for (int i = 0; i < 4; i++) x[i] = le32(in + 4 * i);
  for (int i = 0; i < 32; i++) {
    /* Round i uses key k[i+4], since k[0..3] hold the FK-masked key. */
    u64 t = x[i + 1] ^ x[i + 2] ^ x[i + 3] ^ k[i + 4];
    u64 r = x[i];
    SM4(sm4ed, r, t, 0); SM4(sm4ed, r, t, 1); SM4(sm4ed, r, t, 2); SM4(sm4ed, r, t, 3);
    x[i + 4] = (u32)r;
  }
  /* The result is x[35], x[34], x[33], x[32] in that order, each written low byte first to match
     the le32 loads. */
  for (int i = 0; i < 4; i++) {
    u32 w = x[35 - i];
    for (int j = 0; j < 4; j++) out[4 * i + j] = (u8)(w >> (8 * j));
  }
}

/* Returns the number of the first failing check, 1 to 9, or 0 when every check passes. */
int main(void) {
  u8 key[32], pt[16], want[64], got[64];
  /* rk is sized for AES-256 (30 words) and reused by AES-128, which fills 22. */
  u64 rk[30];

  /* AES-128, FIPS-197 C.1 */
  unhex(key, "000102030405060708090a0b0c0d0e0f");
  unhex(pt, "00112233445566778899aabbccddeeff");
  unhex(want, "69c4e0d86a7b0430d8cdb78070b4c55a");
  aes128_schedule(rk, key);
  aes_encrypt(got, pt, rk, 10);
  CHECK_EQ(1, equal(got, want, 16), 1);
  /* Decrypting the expected ciphertext must give back the plaintext. */
  aes_decrypt(got, want, rk, 10);
  CHECK_EQ(2, equal(got, pt, 16), 1);

  /* AES-256, FIPS-197 C.3 (its schedule uses aes64ks1i with round 10) */
  unhex(key, "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
  /* pt keeps the AES-128 plaintext, which the AES-256 case reuses. */
  unhex(want, "8ea2b7ca516745bfeafc49904b496089");
  aes256_schedule(rk, key);
  aes_encrypt(got, pt, rk, 14);
  CHECK_EQ(3, equal(got, want, 16), 1);
  aes_decrypt(got, want, rk, 14);
  CHECK_EQ(4, equal(got, pt, 16), 1);

  /* SHA-256, one and two blocks */
  unhex(want, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  sha256(got, "abc");
  CHECK_EQ(5, equal(got, want, 32), 1);
  unhex(want, "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
  sha256(got, "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq");
  CHECK_EQ(6, equal(got, want, 32), 1);

  /* SHA-512 */
  unhex(want, "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a"
              "2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f");
  sha512(got, "abc");
  CHECK_EQ(7, equal(got, want, 64), 1);

  /* SM3 */
  unhex(want, "66c7f0f462eeedd9d1f2d46bdc10e4e24167c4875cf2f7a2297da02b8f4ba8e0");
  sm3(got, "abc");
  CHECK_EQ(8, equal(got, want, 32), 1);

  /* SM4: key and plaintext 0123456789abcdeffedcba9876543210 */
  unhex(key, "0123456789abcdeffedcba9876543210");
  unhex(want, "681edf34d206965e86b3e94f536e4246");
  /* One buffer serves as both key and plaintext, because the example uses the same 16 bytes for
     both. */
  sm4_encrypt(got, key, key);
  CHECK_EQ(9, equal(got, want, 16), 1);
  return 0;
}
