// The 7-bit estimates vfrec7.v and vfrsqrt7.v against a model written here
// from the vector ISA's definition over the 128-entry tables the
// floating-point library shares with the interpreter: every binary16
// operand in the five rounding modes, and the classes, the exponent edges
// and random operands at binary32 and binary64; plus the worked examples.
#include <gtest/gtest.h>

#include <random>

#include "riscv_estimate.h"
#include "vfp_fixture.h"

namespace {

constexpr uint32_t F_UNARY = 0x13;
constexpr unsigned OP_RSQRT7 = 4, OP_REC7 = 5;

using res_t = std::pair<uint64_t, uint32_t>;

struct fmt_t {
  unsigned e, m;  // exponent and fraction widths
  uint64_t emax() const { return (uint64_t(1) << e) - 1; }
  int64_t bias() const { return int64_t(emax() >> 1); }
  uint64_t sign() const { return uint64_t(1) << (e + m); }
  uint64_t fmask() const { return (uint64_t(1) << m) - 1; }
};
fmt_t fmt_of(unsigned sew) { return sew == 16 ? fmt_t{5, 10} : sew == 32 ? fmt_t{8, 23} : fmt_t{11, 52}; }

// A subnormal's exponent and fraction after normalisation: the fraction
// shifted until its leading one leaves the field, the exponent 0 minus the
// shifts beyond the first.
void normalise(const fmt_t& t, int64_t& exp, uint64_t& frac) {
  exp = 0;
  while (!((frac >> (t.m - 1)) & 1)) {
    frac <<= 1;
    exp--;
  }
  frac = (frac << 1) & t.fmask();
}

res_t rec7_model(uint64_t v, unsigned sew, unsigned rm) {
  const fmt_t t = fmt_of(sew);
  const bool s = v & t.sign();
  int64_t exp = int64_t((v >> t.m) & t.emax());
  uint64_t frac = v & t.fmask();
  const uint64_t sb = s ? t.sign() : 0;
  if (exp == int64_t(t.emax())) {
    if (frac == 0) return {sb, 0};  // 1/inf = 0 of the same sign
    return {canon_nan(sew), ((frac >> (t.m - 1)) & 1) ? 0u : FLAG_NV};
  }
  if (exp == 0 && frac == 0) return {sb | (t.emax() << t.m), FLAG_DZ};
  if (exp == 0) {
    normalise(t, exp, frac);
    if (exp < -1) {
      const bool to_max = rm == RTZ || (rm == RDN && !s) || (rm == RUP && s);
      const uint64_t mag = to_max ? ((t.emax() - 1) << t.m) | t.fmask() : t.emax() << t.m;
      return {sb | mag, FLAG_OF | FLAG_NX};
    }
  }
  const uint64_t idx = frac >> (t.m - 7);
  uint64_t out_frac = uint64_t(softfloat_recip7Table[idx]) << (t.m - 7);
  int64_t out_exp = 2 * t.bias() - 1 - exp;
  if (out_exp <= 0) {
    // subnormal result: the implicit one joins the fraction
    out_frac = (out_frac >> 1) | (uint64_t(1) << (t.m - 1));
    if (out_exp == -1) out_frac >>= 1;
    out_exp = 0;
  }
  return {sb | (uint64_t(out_exp) << t.m) | out_frac, 0};
}

res_t rsqrt7_model(uint64_t v, unsigned sew) {
  const fmt_t t = fmt_of(sew);
  const bool s = v & t.sign();
  int64_t exp = int64_t((v >> t.m) & t.emax());
  uint64_t frac = v & t.fmask();
  if (exp == int64_t(t.emax()) && frac) return {canon_nan(sew), ((frac >> (t.m - 1)) & 1) ? 0u : FLAG_NV};
  if (exp == 0 && frac == 0) return {(s ? t.sign() : 0) | (t.emax() << t.m), FLAG_DZ};
  if (s) return {canon_nan(sew), FLAG_NV};
  if (exp == int64_t(t.emax())) return {0, 0};
  if (exp == 0) normalise(t, exp, frac);
  const uint64_t idx = (uint64_t(exp & 1) << 6) | (frac >> (t.m - 6));
  const uint64_t out_frac = uint64_t(softfloat_rsqrte7Table[idx]) << (t.m - 7);
  const int64_t out_exp = (3 * t.bias() - 1 - exp) / 2;
  return {(uint64_t(out_exp) << t.m) | out_frac, 0};
}

// Runs vfrec7.v or vfrsqrt7.v over `in` in chunks of VLMAX (LMUL 8) and
// compares every element with the model, flags per chunk.
void check(vfp_fixture_t& f, unsigned sew, unsigned op, unsigned rm, const std::vector<uint64_t>& in) {
  const reg_t vlmax = f.vu().VLEN / sew * 8;
  f.frm(rm);
  for (size_t base = 0; base < in.size(); base += vlmax) {
    const reg_t n = std::min<reg_t>(vlmax, in.size() - base);
    f.vconfig(sew, 3, n);
    uint32_t want_flags = 0;
    for (reg_t i = 0; i < n; i++) f.put(8, i, sew, in[base + i]);
    f.fflags(0);
    ASSERT_FALSE(f.run(enc_v(F_UNARY, true, 8, op, OPFVV, 16)));
    for (reg_t i = 0; i < n; i++) {
      const res_t w = op == OP_REC7 ? rec7_model(in[base + i], sew, rm) : rsqrt7_model(in[base + i], sew);
      want_flags |= w.second;
      ASSERT_EQ(f.get(16, i, sew), w.first)
          << (op == OP_REC7 ? "vfrec7" : "vfrsqrt7") << " sew " << sew << " rm " << rm << " of 0x" << std::hex
          << in[base + i];
    }
    ASSERT_EQ(f.fflags(), want_flags) << "sew " << sew << " rm " << rm;
  }
}

TEST(vfp_estimate, every_binary16_operand) {
  vfp_fixture_t f("rv64gcv_zvfh");
  std::vector<uint64_t> all(65536);
  for (uint64_t v = 0; v < 65536; v++) all[v] = v;
  for (unsigned rm : {RNE, RTZ, RDN, RUP, RMM}) check(f, 16, OP_REC7, rm, all);
  check(f, 16, OP_RSQRT7, RNE, all);
}

TEST(vfp_estimate, binary32_and_binary64_edges_and_random_operands) {
  vfp_fixture_t f("rv64gcv_zvfh");
  std::mt19937_64 rng(0xe57);
  for (unsigned sew : {32u, 64u}) {
    const fmt_t t = fmt_of(sew);
    std::vector<uint64_t> in;
    for (uint64_t s : {uint64_t(0), t.sign()}) {
      // every exponent at a few fractions, including the subnormal edge
      for (uint64_t e = 0; e <= t.emax(); e++)
        for (uint64_t fr : {uint64_t(0), uint64_t(1), t.fmask(), uint64_t(1) << (t.m - 1), uint64_t(1) << (t.m - 2),
                            rng() & t.fmask()})
          in.push_back(s | (e << t.m) | fr);
      for (unsigned k = 0; k < t.m; k++) in.push_back(s | (uint64_t(1) << k));  // every subnormal exponent
    }
    for (int k = 0; k < 4000; k++) in.push_back(rng() & width_mask(sew));
    for (unsigned rm : {RNE, RTZ, RDN, RUP, RMM}) check(f, sew, OP_REC7, rm, in);
    check(f, sew, OP_RSQRT7, RNE, in);
  }
}

TEST(vfp_estimate, worked_examples) {
  vfp_fixture_t f("rv64gcv_zvfh");
  f.vconfig(32, 0, 4);
  // vfrec7.v: 2.0 gives 255/512 (exponent field 125, top fraction bits 127);
  // +0 gives +inf with divide by zero; +inf gives +0; a signalling NaN the
  // canonical NaN with invalid.
  const uint64_t in[4] = {0x40000000, 0, 0x7f800000, 0x7f800001};
  for (reg_t i = 0; i < 4; i++) f.put(8, i, 32, in[i]);
  f.fflags(0);
  ASSERT_FALSE(f.run(enc_v(F_UNARY, true, 8, OP_REC7, OPFVV, 16)));
  EXPECT_EQ(f.get(16, 0, 32), (125u << 23) | (127u << 16));
  EXPECT_EQ(f.get(16, 1, 32), 0x7f800000u);
  EXPECT_EQ(f.get(16, 2, 32), 0u);
  EXPECT_EQ(f.get(16, 3, 32), 0x7fc00000u);
  EXPECT_EQ(f.fflags(), FLAG_DZ | FLAG_NV);
  // vfrsqrt7.v: -0 gives -inf with divide by zero; -1.0 the canonical NaN
  // with invalid; +inf gives +0; 1.0 gives the table entry for exponent
  // parity 1, fraction 0 (index 64) at exponent field 126.
  const uint64_t in2[4] = {0x80000000, 0xbf800000, 0x7f800000, 0x3f800000};
  for (reg_t i = 0; i < 4; i++) f.put(8, i, 32, in2[i]);
  f.fflags(0);
  ASSERT_FALSE(f.run(enc_v(F_UNARY, true, 8, OP_RSQRT7, OPFVV, 16)));
  EXPECT_EQ(f.get(16, 0, 32), 0xff800000u);
  EXPECT_EQ(f.get(16, 1, 32), 0x7fc00000u);
  EXPECT_EQ(f.get(16, 2, 32), 0u);
  EXPECT_EQ(f.get(16, 3, 32), (126u << 23) | (uint64_t(softfloat_rsqrte7Table[64]) << 16));
  EXPECT_EQ(f.fflags(), FLAG_DZ | FLAG_NV);
  // the tables' first entries
  EXPECT_EQ(softfloat_recip7Table[0], 127);
  EXPECT_EQ(softfloat_rsqrte7Table[0], 52);
}

}  // namespace
