// Vector basic bit manipulation and carry-less multiply through a hart:
// every form against a model built on the host's builtins (population
// count, leading and trailing zeros, byte swap, rotations) and a bit
// reversal and carry-less product written here; the cases worked by hand;
// the extension gate, the vwsll shapes and the builds' register rules.
#include <gtest/gtest.h>

#include <bit>
#include <functional>
#include <random>

#include "vector_fixture.h"

namespace {

// The ISA string for most fixtures, with both extensions on; the gate test swaps it for strings
// that lack one or the other.
constexpr const char* kIsa = "rv64gcv_zvbb_zvbc";

// funct6 of the forms (OP-V).
constexpr uint32_t F_VANDN = 0x01, F_VROR = 0x14, F_VROL = 0x15, F_VWSLL = 0x35, F_VXUNARY0 = 0x12,
                   F_VCLMUL = 0x0c, F_VCLMULH = 0x0d;
// vs1 field of the unary forms under VXUNARY0.
constexpr unsigned U_BREV8 = 8, U_REV8 = 9, U_BREV = 10, U_CLZ = 12, U_CTZ = 13, U_CPOP = 14;

// vror.vi: the immediate's bit 5 sits in instruction bit 26 (the low bit of funct6).
uint32_t vror_vi(bool vm, unsigned vd, unsigned vs2, unsigned imm6) {
  // The 6-bit immediate is split: bit 5 is ORed into funct6 and the low five bits fill the vs1
  // field. For example, 45 = 0b101101 gives funct6 0x15 and field 13.
  return enc_v(F_VROR | (imm6 >> 5), vm, vs2, imm6 & 31, OPIVI, vd);
}

// ---- the model ------------------------------------------------------------------
uint64_t ones(unsigned w) { return w == 64 ? ~0ull : (1ull << w) - 1; }
// Moves bit k to bit w-1-k and ignores bits at w and above. For example, 0x0001 at w 16 gives
// 0x8000.
uint64_t bit_reverse(uint64_t e, unsigned w) {
  uint64_t r = 0;
  for (unsigned k = 0; k < w; k++)
    if ((e >> k) & 1) r |= 1ull << (w - 1 - k);
  return r;
}
// r %= w also keeps the vror models' rotate by w - s % w right when s % w is 0: at w 8 with s 16
// the rotate is 8, which becomes 0. The cast in each case drops any bits above w. For example,
// 0x81 by 9 at w 8 rotates by 1 to give 0x03.
uint64_t rotl(uint64_t e, unsigned r, unsigned w) {
  r %= w;
  switch (w) {
    case 8: return std::rotl(uint8_t(e), int(r));
    case 16: return std::rotl(uint16_t(e), int(r));
    case 32: return std::rotl(uint32_t(e), int(r));
    default: return std::rotl(uint64_t(e), int(r));
  }
}
// The byte swap moves the low w/8 bytes to the top, and the shift brings them back down. For
// example, 0x11223344 at w 32 swaps to 0x4433221100000000 and shifts to 0x44332211.
uint64_t rev8(uint64_t e, unsigned w) { return __builtin_bswap64(e) >> (64 - w); }
// Zero is handled apart because __builtin_clzll is undefined for it. Otherwise the count over 64
// bits loses the 64-w bits above the element, which assumes e fits in w bits. For example, 1 at w
// 8 gives 63 - 56 = 7.
uint64_t clz(uint64_t e, unsigned w) { return e ? __builtin_clzll(e) - (64 - w) : w; }
// Zero gives w, which matches the element width, not 64.
uint64_t ctz(uint64_t e, unsigned w) { return e ? __builtin_ctzll(e) : w; }
// The 128-bit carry-less product, bit by bit of b.
unsigned __int128 clmul(uint64_t a, uint64_t b) {
  // XORs a copy of a shifted by k for each set bit k of b. The 128-bit sum keeps the high half
  // that vclmulh returns. For example, 3 x 3 = 3 ^ 6 = 5, and 2^63 x 2 sets only bit 64, so the
  // low half is 0 and the high half is 1.
  unsigned __int128 r = 0;
  for (unsigned k = 0; k < 64; k++)
    if ((b >> k) & 1) r ^= (unsigned __int128)a << k;
  return r;
}

// Where the second operand comes from: the v12 group, x7, the immediate in vs1_field, or nothing.
enum class src_t { vv, vx, vi, unary };

struct vbits_case_t {
  const char* name;
  uint32_t funct6;
  uint32_t funct3;
  src_t src;
  unsigned vs1_field;  // the unary selector, or the immediate
  // Set for vwsll: each result is 2*SEW bits wide, so check_against_model writes 2*SEW/8 bytes per
  // element into vd's group.
  bool widening;
  std::function<uint64_t(uint64_t e, uint64_t s, unsigned w)> model;  // e: vs2[i], s: the second operand
};

// Built once as a function-local static; shared by the model test and the gate test.
const std::vector<vbits_case_t>& vbb_cases() {
  static const std::vector<vbits_case_t> cases = {
      {"vandn.vv", F_VANDN, OPIVV, src_t::vv, 12, false, [](uint64_t e, uint64_t s, unsigned w) { return e & ~s & ones(w); }},
      {"vandn.vx", F_VANDN, OPIVX, src_t::vx, 7, false, [](uint64_t e, uint64_t s, unsigned w) { return e & ~s & ones(w); }},
      {"vbrev8.v", F_VXUNARY0, OPMVV, src_t::unary, U_BREV8, false,
       [](uint64_t e, uint64_t, unsigned w) {
         uint64_t r = 0;
         // Reverses the bits of each byte in place without moving bytes. For example, 0x0102
         // becomes 0x8040.
         for (unsigned b = 0; b < w / 8; b++) r |= bit_reverse((e >> (8 * b)) & 0xff, 8) << (8 * b);
         return r;
       }},
      {"vrev8.v", F_VXUNARY0, OPMVV, src_t::unary, U_REV8, false, [](uint64_t e, uint64_t, unsigned w) { return rev8(e, w); }},
      {"vbrev.v", F_VXUNARY0, OPMVV, src_t::unary, U_BREV, false, [](uint64_t e, uint64_t, unsigned w) { return bit_reverse(e, w); }},
      {"vclz.v", F_VXUNARY0, OPMVV, src_t::unary, U_CLZ, false, [](uint64_t e, uint64_t, unsigned w) { return clz(e, w); }},
      {"vctz.v", F_VXUNARY0, OPMVV, src_t::unary, U_CTZ, false, [](uint64_t e, uint64_t, unsigned w) { return ctz(e, w); }},
      {"vcpop.v", F_VXUNARY0, OPMVV, src_t::unary, U_CPOP, false,
       [](uint64_t e, uint64_t, unsigned) { return uint64_t(__builtin_popcountll(e)); }},
      {"vrol.vv", F_VROL, OPIVV, src_t::vv, 12, false, [](uint64_t e, uint64_t s, unsigned w) { return rotl(e, unsigned(s % w), w); }},
      {"vrol.vx", F_VROL, OPIVX, src_t::vx, 7, false, [](uint64_t e, uint64_t s, unsigned w) { return rotl(e, unsigned(s % w), w); }},
      {"vror.vv", F_VROR, OPIVV, src_t::vv, 12, false, [](uint64_t e, uint64_t s, unsigned w) { return rotl(e, unsigned(w - s % w), w); }},
      {"vror.vx", F_VROR, OPIVX, src_t::vx, 7, false, [](uint64_t e, uint64_t s, unsigned w) { return rotl(e, unsigned(w - s % w), w); }},
      {"vror.vi", F_VROR, OPIVI, src_t::vi, 45, false, [](uint64_t e, uint64_t s, unsigned w) { return rotl(e, unsigned(w - s % w), w); }},
      {"vwsll.vv", F_VWSLL, OPIVV, src_t::vv, 12, true,
       [](uint64_t e, uint64_t s, unsigned w) { return (e << (s % (2 * w))) & ones(2 * w); }},
      {"vwsll.vx", F_VWSLL, OPIVX, src_t::vx, 7, true,
       [](uint64_t e, uint64_t s, unsigned w) { return (e << (s % (2 * w))) & ones(2 * w); }},
      {"vwsll.vi", F_VWSLL, OPIVI, src_t::vi, 27, true,
       [](uint64_t e, uint64_t s, unsigned w) { return (e << (s % (2 * w))) & ones(2 * w); }},
  };
  // In the .vv and .vx rows, vs1_field is the register number (12 or 7) that check_against_model
  // reads the operand from.
  return cases;
}

uint32_t encode(const vbits_case_t& c, bool vm, unsigned vd, unsigned vs2) {
  // Only vror.vi has an immediate above 31 (45), so only it needs bit 5 moved into funct6.
  // vwsll.vi's 27 fits the plain field.
  if (c.src == src_t::vi && c.funct6 == F_VROR) return vror_vi(vm, vd, vs2, c.vs1_field);
  return enc_v(c.funct6, vm, vs2, c.vs1_field, c.funct3, vd);
}

// Random register file, one run, and the model's register file.
void check_against_model(const vbits_case_t& c, unsigned sew_field, unsigned lmul_field, bool vm, unsigned vd,
                         unsigned vs2, std::mt19937_64& g) {
  // Field 0..3 maps to SEW 8, 16, 32, 64.
  const unsigned sew = 8u << sew_field;
  vector_fixture_t f(kIsa);
  const unsigned vlenb = unsigned(f.vu().vlenb);
  // AVL 1000; the element count is then read back from vl instead of being assumed.
  f.config(vtype_of(sew_field, lmul_field), 1000);
  // Fills all 32 registers as one run of bytes from v0, so v0 also supplies a random mask for the
  // masked runs.
  for (auto p = f.vreg(0); p != f.vreg(0) + 32 * vlenb; ++p) *p = uint8_t(g());
  f.x(7) = g();
  const auto before = f.regfile();
  // The model starts as a copy of the old file, so tail and masked-off elements are expected to
  // stay unchanged.
  auto model = before;
  const reg_t vl = f.vu().vl->read();
  // Destination element width: 2*SEW for vwsll, SEW otherwise.
  const unsigned dw = c.widening ? 2 * sew : sew;
  for (reg_t i = 0; i < vl; ++i) {
    // Mask bit i is bit i%8 of byte i/8 of v0, which the register file starts with.
    if (!vm && !((before[i / 8] >> (i % 8)) & 1)) continue;
    uint64_t e = 0, s = 0;
    // Copies only SEW/8 little-endian bytes into a zeroed word, so e holds no bits above SEW.
    // Element i of the group lies at byte i*SEW/8 past the group's first register, even across
    // register boundaries.
    memcpy(&e, before.data() + vs2 * vlenb + i * (sew / 8), sew / 8);
    if (c.src == src_t::vv) memcpy(&s, before.data() + 12 * vlenb + i * (sew / 8), sew / 8);
    // For example, at SEW 8 only x7's low byte reaches the model.
    if (c.src == src_t::vx) s = f.x(7) & ones(sew);
    // The raw immediate goes to the model; the model itself reduces it modulo w or 2w.
    if (c.src == src_t::vi) s = c.vs1_field;
    const uint64_t r = c.model(e, s, sew);
    // Sources are always read from before, so overlap between vd and a source group cannot disturb
    // the model.
    memcpy(model.data() + vd * vlenb + i * (dw / 8), &r, dw / 8);
  }
  SCOPED_TRACE(testing::Message() << c.name << " sew " << sew << " lmul field " << lmul_field << " vm " << vm
                                  << " vd " << vd << " vs2 " << vs2);
  ASSERT_FALSE(f.run(encode(c, vm, vd, vs2)).has_value());
  // Comparing the whole register file also checks the tail, the masked-off elements and every
  // register outside vd.
  EXPECT_EQ(f.regfile(), model);
  EXPECT_EQ(f.vu().vstart->read(), 0u);
  // 3 is the mstatus.VS value for Dirty after a vector write.
  EXPECT_EQ(f.vs(), 3u);
}

TEST(vector_zvbb, every_form_against_the_model) {
  std::mt19937_64 g(11);
  for (const auto& c : vbb_cases()) {
    // Widening forms stop at SEW 32, where the 64-bit result is the widest the model holds.
    for (unsigned sew_field = 0; sew_field < (c.widening ? 3u : 4u); sew_field++) {
      for (bool vm : {true, false}) {
        if (c.widening) {
          // vd 4 and vs2 8 are apart; the two lines below cover an LMUL 2 vd group of four and a
          // vs2 in the upper half of vd's group.
          check_against_model(c, sew_field, 0, vm, 4, 8, g);
          check_against_model(c, sew_field, 1, vm, 4, 16, g);  // LMUL 2: vd group of four
          check_against_model(c, sew_field, 0, vm, 8, 9, g);   // vs2 in the upper half of vd's group
        } else {
          check_against_model(c, sew_field, 0, vm, 4, 8, g);
          check_against_model(c, sew_field, 1, vm, 8, 8, g);  // LMUL 2, in place
          // Field 7 is LMUL 1/2, with the odd vd 3; SEW 64 is left out of this shape.
          if (sew_field < 3) check_against_model(c, sew_field, 7, vm, 3, 8, g);  // LMUL 1/2: no alignment
        }
      }
    }
  }
}

// Carry-less products run only at SEW 64; shapes_and_sew shows that SEW 8 and 32 trap. The models
// pass (s, e), which gives the same product either way.
TEST(vector_zvbc, products_against_the_model) {
  std::mt19937_64 g(12);
  const vbits_case_t cases[] = {
      {"vclmul.vv", F_VCLMUL, OPMVV, src_t::vv, 12, false, [](uint64_t e, uint64_t s, unsigned) { return uint64_t(clmul(s, e)); }},
      {"vclmul.vx", F_VCLMUL, OPMVX, src_t::vx, 7, false, [](uint64_t e, uint64_t s, unsigned) { return uint64_t(clmul(s, e)); }},
      {"vclmulh.vv", F_VCLMULH, OPMVV, src_t::vv, 12, false,
       [](uint64_t e, uint64_t s, unsigned) { return uint64_t(clmul(s, e) >> 64); }},
      {"vclmulh.vx", F_VCLMULH, OPMVX, src_t::vx, 7, false,
       [](uint64_t e, uint64_t s, unsigned) { return uint64_t(clmul(s, e) >> 64); }},
  };
  for (const auto& c : cases)
    for (bool vm : {true, false}) {
      check_against_model(c, 3, 0, vm, 4, 8, g);
      check_against_model(c, 3, 2, vm, 12, 12, g);  // LMUL 4, vd = vs1 = vs2
    }
}

// ---- cases worked by hand ---------------------------------------------------------
struct worked_t {
  const char* what;
  uint32_t bits;
  unsigned sew_field;
  uint64_t e, s;    // vs2[0], vs1[0] (v3)
  unsigned dw;      // destination width
  uint64_t expect;  // vd[0] (v4)
};

TEST(vector_zvbb, worked_values) {
  // Each encoding puts the source in v2, the second operand or immediate in the vs1 field, and the
  // result in v4. For example, vror.vi 33 at SEW 8 rotates by 33 % 8 = 1, so 0x01 becomes 0x80,
  // and vwsll.vv 0xff by 19 at SEW 8 shifts by 19 % 16 = 3 to give 0x7f8.
  const worked_t cases[] = {
      {"vrol.vv 0x81 by 9", enc_v(F_VROL, true, 2, 3, OPIVV, 4), 0, 0x81, 9, 8, 0x03},
      {"vror.vi 63 at SEW 64", vror_vi(true, 4, 2, 63), 3, 0x8000000000000001ull, 0, 64, 0x0000000000000003ull},
      {"vror.vi 33 at SEW 8", vror_vi(true, 4, 2, 33), 0, 0x01, 0, 8, 0x80},
      {"vclz.v 0", enc_v(F_VXUNARY0, true, 2, U_CLZ, OPMVV, 4), 0, 0x00, 0, 8, 8},
      {"vclz.v 1", enc_v(F_VXUNARY0, true, 2, U_CLZ, OPMVV, 4), 0, 0x01, 0, 8, 7},
      {"vctz.v 0x80", enc_v(F_VXUNARY0, true, 2, U_CTZ, OPMVV, 4), 0, 0x80, 0, 8, 7},
      {"vctz.v 0 at SEW 64", enc_v(F_VXUNARY0, true, 2, U_CTZ, OPMVV, 4), 3, 0, 0, 64, 64},
      {"vcpop.v 0xff", enc_v(F_VXUNARY0, true, 2, U_CPOP, OPMVV, 4), 0, 0xff, 0, 8, 8},
      {"vrev8.v at SEW 32", enc_v(F_VXUNARY0, true, 2, U_REV8, OPMVV, 4), 2, 0x11223344, 0, 32, 0x44332211},
      {"vrev8.v at SEW 8", enc_v(F_VXUNARY0, true, 2, U_REV8, OPMVV, 4), 0, 0x5a, 0, 8, 0x5a},
      {"vbrev8.v 0x0102", enc_v(F_VXUNARY0, true, 2, U_BREV8, OPMVV, 4), 1, 0x0102, 0, 16, 0x8040},
      {"vbrev.v 0x0001", enc_v(F_VXUNARY0, true, 2, U_BREV, OPMVV, 4), 1, 0x0001, 0, 16, 0x8000},
      {"vwsll.vv 0xff by 12", enc_v(F_VWSLL, true, 2, 3, OPIVV, 4), 0, 0xff, 12, 16, 0xf000},
      {"vwsll.vv 0xff by 19", enc_v(F_VWSLL, true, 2, 3, OPIVV, 4), 0, 0xff, 19, 16, 0x07f8},
      {"vwsll.vi 31 at SEW 32", enc_v(F_VWSLL, true, 2, 31, OPIVI, 4), 2, 0xffffffff, 0, 64, 0x7fffffff80000000ull},
      {"vclmul.vv 2^63 x 2", enc_v(F_VCLMUL, true, 2, 3, OPMVV, 4), 3, 2, 0x8000000000000000ull, 64, 0},
      {"vclmulh.vv 2^63 x 2", enc_v(F_VCLMULH, true, 2, 3, OPMVV, 4), 3, 2, 0x8000000000000000ull, 64, 1},
      {"vclmul.vv 3 x 3", enc_v(F_VCLMUL, true, 2, 3, OPMVV, 4), 3, 3, 3, 64, 5},
      {"vclmulh.vv 3 x 3", enc_v(F_VCLMULH, true, 2, 3, OPMVV, 4), 3, 3, 3, 64, 0},
      {"vclmul.vv ones", enc_v(F_VCLMUL, true, 2, 3, OPMVV, 4), 3, ~0ull, ~0ull, 64, 0x5555555555555555ull},
      {"vclmulh.vv ones", enc_v(F_VCLMULH, true, 2, 3, OPMVV, 4), 3, ~0ull, ~0ull, 64, 0x5555555555555555ull},
      {"vclmul.vv by 1", enc_v(F_VCLMUL, true, 2, 3, OPMVV, 4), 3, 1, 0x0123456789abcdefull, 64, 0x0123456789abcdefull},
      {"vclmulh.vv by 1", enc_v(F_VCLMULH, true, 2, 3, OPMVV, 4), 3, 1, 0x0123456789abcdefull, 64, 0},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    vector_fixture_t f(kIsa);
    // vl 1: only element 0 is set up and checked.
    f.config(vtype_of(k.sew_field, 0), 1);
    const unsigned sew = 8u << k.sew_field;
    f.put(2, 0, sew, k.e);
    f.put(3, 0, sew, k.s);
    ASSERT_FALSE(f.run(k.bits).has_value());
    EXPECT_EQ(f.get(4, 0, k.dw), k.expect);
  }
  // vandn.vv with vd = vs1 = vs2 clears every active element.
  vector_fixture_t f(kIsa);
  f.config(vtype_of(0, 0), 16);
  for (unsigned i = 0; i < 16; i++) f.put(5, i, 8, 0xa5 + i);
  // x & ~x is 0 for every x, so the in-place form must clear all 16 elements.
  ASSERT_FALSE(f.run(enc_v(F_VANDN, true, 5, 5, OPIVV, 5)).has_value());
  for (unsigned i = 0; i < 16; i++) EXPECT_EQ(f.get(5, i, 8), 0u);
}

// ---- the gate -----------------------------------------------------------------------
TEST(vector_zvbb, without_the_extension_every_form_traps_after_the_configuration_entry) {
  std::vector<uint32_t> bits;
  // Each Zvbb form is encoded with vd 4 and vs2 8, unmasked.
  for (const auto& c : vbb_cases()) bits.push_back(encode(c, true, 4, 8));
  const uint32_t vclmul = enc_v(F_VCLMUL, true, 8, 12, OPMVV, 4);
  for (const char* isa : {"rv64gcv", "rv64gcv_zvbc", "rv64gcv_zvbb"}) {
    // Each extension is detected by substring, so "rv64gcv" has neither.
    const bool zvbb = std::string(isa).find("zvbb") != std::string::npos;
    const bool zvbc = std::string(isa).find("zvbc") != std::string::npos;
    auto all = bits;
    all.push_back(vclmul);
    for (uint32_t b : all) {
      SCOPED_TRACE(testing::Message() << isa << " " << std::hex << b);
      vector_fixture_t f(isa);
      // vclmul runs at SEW 64 and the other forms at SEW 8, so a form's only reason to trap is the
      // missing extension.
      f.config(vtype_of(b == vclmul ? 3 : 0, 0), 4);
      f.vs(1);
      const auto rf = f.regfile();
      const bool legal = b == vclmul ? zvbc : zvbb;
      const auto trap = f.run(b);
      EXPECT_EQ(trap.has_value(), !legal);
      // VS reads 3 and the marker is logged even when the form traps, so the extension check comes
      // after that point.
      EXPECT_EQ(f.vs(), 3u);
      EXPECT_TRUE(f.marker_logged());
      if (!legal) {
        // A trap from the missing extension leaves every register as it was.
        EXPECT_EQ(f.regfile(), rf);
      }
    }
  }
  // VS Off and vill: the trap comes before any effect.
  for (uint32_t b : bits) {
    vector_fixture_t f(kIsa);
    f.config(vtype_of(0, 0), 4);
    f.vs(0);
    EXPECT_TRUE(f.run(b).has_value());
    EXPECT_EQ(f.vs(), 0u);
    // The second configuration writes a vtype with all but the top bit set, the case the comment
    // above calls vill.
    f.config(~reg_t(0) >> 1, 4);
    f.vs(1);
    EXPECT_TRUE(f.run(b).has_value());
    EXPECT_EQ(f.vs(), 1u);
    EXPECT_FALSE(f.marker_logged());
  }
  // Without a vector unit: the trap comes before any effect.
  vector_fixture_t f("rv64imac_zvbb");
  ASSERT_EQ(f.vu().VLEN, 0u);
  for (uint32_t b : bits) {
    EXPECT_TRUE(f.run(b).has_value());
    EXPECT_FALSE(f.marker_logged());
  }
}

TEST(vector_zvbc, shapes_and_sew) {
  struct c { const char* what; uint32_t bits; unsigned sew_field, lmul_field; bool legal; };
  // Only SEW 64 is legal. A masked form may not write v0, and at LMUL 2 the vector register
  // numbers must be even, while 13 in a .vx form names x13 and is allowed.
  const c cases[] = {
      {"SEW 32", enc_v(F_VCLMUL, true, 8, 12, OPMVV, 4), 2, 0, false},
      {"SEW 8", enc_v(F_VCLMULH, true, 8, 12, OPMVV, 4), 0, 0, false},
      {"masked, vd = v0", enc_v(F_VCLMUL, false, 8, 12, OPMVV, 0), 3, 0, false},
      {"LMUL 2, vd odd", enc_v(F_VCLMUL, true, 8, 12, OPMVV, 5), 3, 1, false},
      {"LMUL 2, vs1 odd", enc_v(F_VCLMUL, true, 8, 13, OPMVV, 4), 3, 1, false},
      {"LMUL 2, .vx, x13", enc_v(F_VCLMUL, true, 8, 13, OPMVX, 4), 3, 1, true},
      {"LMUL 2, vd = vs2", enc_v(F_VCLMULH, true, 8, 12, OPMVV, 8), 3, 1, true},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    vector_fixture_t f(kIsa);
    f.config(vtype_of(k.sew_field, k.lmul_field), 2);
    f.vs(1);
    EXPECT_EQ(f.run(k.bits).has_value(), !k.legal);
    EXPECT_EQ(f.vs(), 3u) << "the checks follow the configuration entry";
  }
}

TEST(vector_zvbb, vwsll_shapes) {
  struct c { const char* what; unsigned sew_field, lmul_field, vd, vs2, vs1; bool vm, legal; };
  // At LMUL 1 and SEW 8, vd's group is two registers from an even vd. vs2 or vs1 may be the upper
  // one but not vd itself. LMUL 8 and SEW 64 are illegal because the widened result would not fit.
  const c cases[] = {
      {"LMUL 1, vs2 upper half of vd", 0, 0, 2, 3, 8, true, true},
      {"LMUL 1, vs2 = vd", 0, 0, 2, 2, 8, true, false},
      {"LMUL 1, vs2 clear of vd", 0, 0, 2, 4, 8, true, true},
      {"LMUL 1, vd odd", 0, 0, 3, 8, 12, true, false},
      {"LMUL 1, vs1 upper half of vd", 0, 0, 2, 8, 3, true, true},
      {"LMUL 1, vs1 = vd", 0, 0, 2, 8, 2, true, false},
      {"LMUL 1/2, vd = vs2", 0, 7, 2, 2, 8, true, false},
      {"LMUL 1/2, vs2 next to vd", 0, 7, 2, 3, 8, true, true},
      {"LMUL 2, vs2 = vd + 2", 0, 1, 4, 6, 8, true, true},
      {"LMUL 2, vs2 = vd + 1", 0, 1, 4, 5, 8, true, false},
      {"LMUL 8", 0, 3, 0, 8, 16, true, false},
      {"SEW 64", 3, 0, 2, 8, 12, true, false},
      {"masked, vd = v0", 0, 0, 0, 8, 12, false, false},
      {"masked, vd = v2", 0, 0, 2, 8, 12, false, true},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    vector_fixture_t f(kIsa);
    f.config(vtype_of(k.sew_field, k.lmul_field), 4);
    f.vs(1);
    const auto rf = f.regfile();
    EXPECT_EQ(f.run(enc_v(F_VWSLL, k.vm, k.vs2, k.vs1, OPIVV, k.vd)).has_value(), !k.legal);
    EXPECT_EQ(f.vs(), 3u);
    EXPECT_TRUE(f.marker_logged());
    if (!k.legal) {
      EXPECT_EQ(f.regfile(), rf);
    }
  }
}

// ---- builds ------------------------------------------------------------------------
TEST(vector_zvbb, e_builds_test_the_scalar_register_where_the_form_reads_it) {
  // x16, x17 and x20 all lie above x15, the last register an E build has.
  const uint32_t vrol_vx = enc_v(F_VROL, true, 8, 16, OPIVX, 4);
  const uint32_t vror_vx = enc_v(F_VROR, false, 8, 17, OPIVX, 4);
  const uint32_t vandn_vx = enc_v(F_VANDN, true, 8, 16, OPIVX, 4);
  const uint32_t vwsll_vx = enc_v(F_VWSLL, false, 8, 20, OPIVX, 4);
  const uint32_t vclmulh_vx = enc_v(F_VCLMULH, false, 8, 17, OPMVX, 4);
  for (build_t b : {FAST_RV32E, FAST_RV64E, LOGGED_RV32E, LOGGED_RV64E}) {
    SCOPED_TRACE(b);
    vector_fixture_t f(kIsa);
    // vl 0: the rotations read x[rs1] before the loop and trap; the others read it per element.
    f.config(vtype_of(0, 0), 0);
    EXPECT_TRUE(f.run(vrol_vx, b).has_value());
    EXPECT_TRUE(f.run(vror_vx, b).has_value());
    EXPECT_FALSE(f.run(vandn_vx, b).has_value());
    EXPECT_FALSE(f.run(vwsll_vx, b).has_value());
    // Every element masked off (v0 = 0).
    f.config(vtype_of(3, 0), 2);
    memset(f.vreg(0), 0, f.vu().vlenb);
    EXPECT_FALSE(f.run(vclmulh_vx, b).has_value());
    EXPECT_EQ(f.vu().vstart->read(), 0u);
    f.config(vtype_of(0, 0), 4);
    memset(f.vreg(0), 0, f.vu().vlenb);
    EXPECT_FALSE(f.run(vwsll_vx, b).has_value());
    // One active element: the E limit traps before it is written.
    f.vreg(0)[0] = 0x04;
    const auto rf = f.regfile();
    EXPECT_TRUE(f.run(vwsll_vx, b).has_value());
    EXPECT_EQ(f.regfile(), rf);
    EXPECT_EQ(f.vs(), 3u);
  }
  // The I builds take x16 and above.
  vector_fixture_t f(kIsa);
  f.config(vtype_of(0, 0), 0);
  EXPECT_FALSE(f.run(vrol_vx, LOGGED_RV64I).has_value());
}

TEST(vector_zvbb, rv32_builds_see_the_scalar_sign_extended_and_wrap_the_pc) {
  vector_fixture_t f("rv32gcv_zvbb_zvbc");
  f.config(vtype_of(3, 0), 2);
  // vandn gives ~0 & 0x7fffffff = 0x7fffffff in element 0 and 0x9abcdef0 & 0x7fffffff = 0x1abcdef0
  // in element 1. The pc 0xfffffffc + 4 wraps to 0.
  f.x(5) = 0xffffffff80000000ull;  // 0x80000000 as an RV32 hart holds it
  f.put(2, 0, 64, ~0ull);
  f.put(2, 1, 64, 0x123456789abcdef0ull);
  ASSERT_FALSE(f.run(enc_v(F_VANDN, true, 2, 5, OPIVX, 4), LOGGED_RV32I, 0xfffffffcull).has_value());
  EXPECT_EQ(f.get(4, 0, 64), 0x7fffffffull);
  EXPECT_EQ(f.get(4, 1, 64), 0x1abcdef0ull);
  EXPECT_EQ(f.next_pc, 0u);
  f.put(2, 0, 64, 1);
  // A product with 1 returns x5 unchanged. The pc 0x7ffffffc + 4 = 0x80000000 is held
  // sign-extended on RV32.
  ASSERT_FALSE(f.run(enc_v(F_VCLMUL, true, 2, 5, OPMVX, 4), FAST_RV32I, 0x7ffffffcull).has_value());
  EXPECT_EQ(f.get(4, 0, 64), 0xffffffff80000000ull);
  EXPECT_EQ(f.next_pc, 0xffffffff80000000ull);
}

TEST(vector_zvbb, commit_log_names_the_written_destination_group) {
  vector_fixture_t f(kIsa);
  f.hart->enable_log_commits();
  f.config(vtype_of(0, 1), 1000);  // LMUL 2: vwsll writes a group of four
  // The log is cleared after configuration, so it holds only what the vwsll run writes.
  f.st().reg_write_log.clear();
  ASSERT_FALSE(f.run(enc_v(F_VWSLL, true, 16, 3, OPIVI, 8)).has_value());
  // vd 8 at LMUL 2 widens to a group of four, v8 to v11.
  EXPECT_EQ(f.logged_vregs(), (std::vector<unsigned>{8, 9, 10, 11}));
}

}  // namespace
