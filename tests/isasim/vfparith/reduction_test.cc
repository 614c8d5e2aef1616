// Floating-point reductions: the fold against the host's sequential sum
// (rounded after every element, in ascending order) and the RISC-V minimum
// and maximum over random values with masks in the four IEEE rounding
// modes, and the cases worked by hand from the ISA: vl 0, no active
// element (the unordered sums' canonical NaN), the order of the checks and
// the widening forms' width tests.
#include <gtest/gtest.h>

#include <random>

#include "vfp_fixture.h"

namespace {

// funct6 values of the reduction rows; red() passes them as the first field of enc_v.
constexpr uint32_t F_VFREDUSUM = 0x01, F_VFREDOSUM = 0x03, F_VFREDMIN = 0x05, F_VFREDMAX = 0x07,
                   F_VFWREDUSUM = 0x31, F_VFWREDOSUM = 0x33;
// Binary32 bit patterns for 1, 2, the canonical quiet NaN (equal to canon_nan(32)), a signalling
// NaN (all-ones exponent, quiet bit clear, fraction 1) and negative zero.
constexpr uint32_t ONE32 = 0x3f800000, TWO32 = 0x40000000, QNAN32 = 0x7fc00000, SNAN32 = 0x7f800001,
                   NZERO32 = 0x80000000;

// enc_v takes vs2 before vs1. vm true means unmasked, so callers pass false to read the mask in
// v0.
uint32_t red(uint32_t f6, unsigned vd, unsigned vs2, unsigned vs1, bool vm = true) {
  return enc_v(f6, vm, vs2, vs1, OPFVV, vd);
}

using res_t = std::pair<uint64_t, uint32_t>;

// acc + e under rm at width sew (the host type), NaN made canonical.
res_t host_add(uint64_t acc, uint64_t e, unsigned sew, unsigned rm) {
  // by_host calls the lambda with a value of _Float16, float or double chosen by sew, and decltype
  // recovers that host type as H.
  return by_host(sew, [&](auto t) -> res_t {
    using H = decltype(t);
    auto [h, fl] = under(rm, [&] {
      // The volatile store makes the addition run inside under(), after the rounding mode is set
      // and before the flags are read.
      volatile H r = host_of<H>(acc) + host_of<H>(e);
      return H(r);
    });
    uint64_t b = bits_of(h);
    // A host NaN result may carry an operand's payload, so any NaN is replaced by the canonical
    // NaN of the width.
    return {is_nan(b, sew) ? canon_nan(sew) : b, fl};
  });
}
// The exact widening of a SEW-bit element (canonical NaN, invalid for a
// signalling one).
res_t host_widen(uint64_t e, unsigned sew) {
  // Binary16 to binary32 and binary32 to binary64 are exact, so only a NaN can raise a flag, and
  // only a signalling one does.
  if (is_nan(e, sew)) return {canon_nan(2 * sew), is_snan(e, sew) ? FLAG_NV : 0};
  if (sew == 16) return {bits_of(float(host_of<_Float16>(e))), 0};
  return {bits_of(double(host_of<float>(e))), 0};
}
// One step of vfredmin/vfredmax. A single NaN operand yields the other operand, signalling or not.
// Only two NaNs give the canonical NaN. NV follows any signalling input.
res_t min_max(uint64_t a, uint64_t b, unsigned sew, bool is_max) {
  const uint32_t fl = (is_snan(a, sew) || is_snan(b, sew)) ? FLAG_NV : 0;
  if (is_nan(a, sew) && is_nan(b, sew)) return {canon_nan(sew), fl};
  if (is_nan(a, sew)) return {b, fl};
  if (is_nan(b, sew)) return {a, fl};
  const bool lt = by_host(sew, [&](auto t) { return host_of<decltype(t)>(a) < host_of<decltype(t)>(b); });
  const bool eq = by_host(sew, [&](auto t) { return host_of<decltype(t)>(a) == host_of<decltype(t)>(b); });
  const bool a_neg = a & sign_bit(sew);
  // Equal operands differ in bits only for the two zeros. With a = -0 and b = +0, max picks b (+0)
  // and min picks a (-0).
  if (eq) return {is_max ? (a_neg ? b : a) : (a_neg ? a : b), fl};
  // For min, a wins when a < b. For max, a wins when it is not below b, which here means strictly
  // above.
  return {(lt != is_max) ? a : b, fl};
}

// Random patterns by class: zero, infinity, a positive NaN, the largest finite exponent, a
// subnormal, and in 7 of 12 draws a normal value. For sew 32, m = 23, emax = 0xff and bias = 0x7f,
// so default exponents run from bias-4 to bias+7.
uint64_t gen_value(std::mt19937_64& rng, unsigned sew) {
  const unsigned m = sew == 16 ? 10 : sew == 32 ? 23 : 52;
  const uint64_t emax = (width_mask(sew) >> 1) >> m;
  const uint64_t bias = emax >> 1;
  const uint64_t s = (rng() & 1) ? sign_bit(sew) : 0;
  const uint64_t f = rng() & ((uint64_t(1) << m) - 1);
  switch (rng() % 12) {
    case 0: return s;
    case 1: return s | (emax << m);
    // Setting only bit m-1 gives a quiet NaN; a fraction of 1 gives a signalling one.
    case 2: return (emax << m) | (rng() % 2 ? (uint64_t(1) << (m - 1)) : 1);  // quiet or signalling NaN
    case 3: return s | ((emax - 1) << m) | f;
    case 4: return s | (f | 1);
    default: return s | ((bias - 4 + rng() % 12) << m) | f;
  }
}

enum class op_t { osum, usum, min, max, wosum, wusum };

void differential(const char* isa, uint64_t seed) {
  vfp_fixture_t f(isa);
  std::mt19937_64 rng(seed);
  const reg_t vlen = f.vu().VLEN;
  const struct {
    op_t op;
    uint32_t f6;
  } ops[] = {{op_t::osum, F_VFREDOSUM}, {op_t::usum, F_VFREDUSUM}, {op_t::min, F_VFREDMIN},
             {op_t::max, F_VFREDMAX},   {op_t::wosum, F_VFWREDOSUM}, {op_t::wusum, F_VFWREDUSUM}};
  for (const auto& o : ops) {
    const bool widening = o.op == op_t::wosum || o.op == op_t::wusum;
    for (unsigned sew : {16u, 32u, 64u}) {
      // A 64-bit widening reduction would need a 128-bit accumulator, so that pair is skipped.
      if (widening && sew == 64) continue;
      const unsigned aw = widening ? 2 * sew : sew;
      for (unsigned rm : {RNE, RTZ, RDN, RUP}) {
        for (int k = 0; k < 8; k++) {
          // Both branches draw a field of 0..3, and n = 2^field is the register group size.
          const unsigned lmul_field = sew == 16 ? rng() % 4 : rng() % 4;  // LMUL 1..8
          const unsigned n = 1u << lmul_field;
          const reg_t vlmax = vlen / sew * n;
          // The avl is at most vlmax, so vl equals it. The first trial of each mode uses vl 0.
          // With VLEN 128, SEW 16 and n 4, vlmax is 32.
          f.vconfig(sew, lmul_field, k == 0 ? 0 : 1 + rng() % vlmax);
          const reg_t vl = f.vu().vl->read();
          const bool vm = rng() % 2;
          // A multiple of n keeps the vs2 group aligned and inside v0..v31.
          const unsigned vs2 = n * (rng() % (32 / n));
          const unsigned vs1 = rng() % 32, vd = rng() % 32;
          for (unsigned r = 0; r < 32; r++)
            for (reg_t i = 0; i < vlen / sew; i++) f.put(r, i, sew, gen_value(rng, sew));
          // vs1[0] is written at the accumulator width after the fill, and v0 is overwritten last
          // with AND-ed random bytes, so each mask bit is set with probability 1/4.
          f.put(vs1, 0, aw, gen_value(rng, aw));
          for (reg_t i = 0; i < vlen / 8; i++) f.vreg(0)[i] = uint8_t(rng() & rng());  // sparse mask
          // The expectation reads only this snapshot, so it stays correct when vd, vs1 or vs2
          // coincide with each other or with v0.
          const auto before = f.regfile();
          auto old = [&](unsigned r, reg_t i, unsigned w) {
            uint64_t v = 0;
            // Offsets run on past vlenb into the following registers, which is how an element of a
            // vs2 group beyond its first register is found.
            memcpy(&v, &before[r * f.vu().vlenb + i * (w / 8)], w / 8);
            return v;
          };
          uint64_t acc = old(vs1, 0, aw);
          uint32_t flags = 0;
          bool any = false;
          // The model folds active elements in ascending order, rounding after each one, for
          // ordered and unordered sums alike, and ORs their flags.
          for (reg_t i = 0; i < vl; i++) {
            // v0 is register 0, so its mask bits are the first bytes of the snapshot.
            if (!vm && !((before[i / 8] >> (i % 8)) & 1)) continue;
            any = true;
            uint64_t e = old(vs2, i, sew);
            res_t r;
            switch (o.op) {
              case op_t::osum:
              case op_t::usum: r = host_add(acc, e, sew, rm); break;
              case op_t::min: r = min_max(acc, e, sew, false); break;
              case op_t::max: r = min_max(acc, e, sew, true); break;
              default: {
                const res_t w = host_widen(e, sew);
                r = host_add(acc, w.first, aw, rm);
                r.second |= w.second;
              }
            }
            acc = r.first;
            flags |= r.second;
          }
          // With vl nonzero and no active element, only the unordered sums canonicalise a NaN
          // seed, with NV for a signalling one. The other forms pass vs1[0] through unchanged.
          if (vl && !any && (o.op == op_t::usum || o.op == op_t::wusum) && is_nan(acc, aw)) {
            if (is_snan(acc, aw)) flags |= FLAG_NV;
            acc = canon_nan(aw);
          }
          auto want = before;
          // Only element 0 of vd, aw bits wide, may change. With vl 0 the whole register file must
          // stay as it was.
          if (vl) memcpy(&want[vd * f.vu().vlenb], &acc, aw / 8);
          f.frm(rm);
          f.fflags(0);
          f.fs(1);
          // Each trial runs under one of the eight build_t values, chosen at random.
          ASSERT_FALSE(f.run(red(o.f6, vd, vs2, vs1, vm), build_t(rng() % 8)));
          ASSERT_EQ(f.regfile(), want) << "op " << int(o.op) << " sew " << sew << " rm " << rm << " vl " << vl
                                       << " vm " << vm << " got 0x" << std::hex << f.get(vd, 0, aw) << " want 0x"
                                       << acc;
          ASSERT_EQ(f.fflags(), flags) << "op " << int(o.op) << " sew " << sew << " rm " << rm;
        }
      }
    }
  }
}

TEST(vfp_reduction, differential_vlen128) { differential("rv64gcv_zvfh", 0xfeed1); }
TEST(vfp_reduction, differential_vlen256) { differential("rv64gcv_zvfh_zvl256b", 0xfeed2); }

// ---- worked cases ----------------------------------------------------------------------------------
struct red32_t : vfp_fixture_t {
  // The true argument turns on commit logging. The fixture sets SEW 32, LMUL 1, vl 4, clear fflags
  // and FS Initial.
  red32_t() : vfp_fixture_t("rv64gcv_zvfh", true) {
    vconfig(32, 0, 4);
    fflags(0);
    fs(1);
  }
};

// 1 + 2^24 lies halfway between binary32 neighbours 2 apart. Under RNE it ties to 2^24, and adding
// -2^24 gives +0. Under RUP it goes to 2^24 + 2, leaving 2. Adding the two large terms first would
// give exactly 1 with no NX.
TEST(vfp_reduction, the_sums_are_rounded_after_every_element_in_ascending_order) {
  for (uint32_t f6 : {F_VFREDOSUM, F_VFREDUSUM}) {
    for (reg_t rm : {RNE, RUP}) {
      red32_t f;
      f.vconfig(32, 0, 2);
      f.put(1, 0, 32, ONE32);
      f.put(2, 0, 32, 0x4b800000);  // 2^24
      f.put(2, 1, 32, 0xcb800000);  // -2^24
      f.frm(rm);
      ASSERT_FALSE(f.run(red(f6, 3, 2, 1)));
      EXPECT_EQ(f.get(3, 0, 32), rm == RNE ? 0u : TWO32) << f6;
      EXPECT_EQ(f.fflags(), FLAG_NX);
    }
  }
}

// A zero mask byte with vl 4 leaves every element inactive while vl stays nonzero.
TEST(vfp_reduction, no_active_element) {
  struct {
    uint32_t f6;
    uint64_t seed;
    uint64_t want;
    uint32_t flags;
  } cases[] = {
      {F_VFREDOSUM, SNAN32, SNAN32, 0},         {F_VFREDMIN, SNAN32, SNAN32, 0},
      {F_VFREDMAX, SNAN32, SNAN32, 0},          {F_VFREDUSUM, SNAN32, QNAN32, FLAG_NV},
      {F_VFREDUSUM, 0x7fc12345, QNAN32, 0},     {F_VFREDOSUM, 0x7fc12345, 0x7fc12345, 0},
      {F_VFREDUSUM, ONE32, ONE32, 0},           {F_VFREDMAX, ONE32, ONE32, 0},
  };
  for (const auto& c : cases) {
    red32_t f;
    f.vreg(0)[0] = 0;
    f.put(1, 0, 32, c.seed);
    f.put(2, 0, 32, ONE32);
    // A sentinel in element 1 of vd.
    f.put(3, 1, 32, 0x55);
    ASSERT_FALSE(f.run(red(c.f6, 3, 2, 1, false)));
    EXPECT_EQ(f.get(3, 0, 32), c.want) << c.f6;
    EXPECT_EQ(f.get(3, 1, 32), 0x55u) << "only element 0 is written";
    EXPECT_EQ(f.fflags(), c.flags) << c.f6;
  }
  // widening unordered sum at SEW 16: the binary32 seed's NaN rule
  red32_t f;
  // The seed and result are binary32, twice SEW.
  f.vconfig(16, 0, 4);
  f.vreg(0)[0] = 0;
  f.put(1, 0, 32, SNAN32);
  ASSERT_FALSE(f.run(red(F_VFWREDUSUM, 3, 2, 1, false)));
  EXPECT_EQ(f.get(3, 0, 32), QNAN32);
  EXPECT_EQ(f.fflags(), FLAG_NV);
}

TEST(vfp_reduction, vl_0_writes_nothing) {
  red32_t f;
  f.vconfig(32, 0, 0);
  f.put(1, 0, 32, SNAN32);
  // The log is cleared so that logged_vregs() sees only this instruction's writes.
  f.st().reg_write_log.clear();
  const auto before = f.regfile();
  ASSERT_FALSE(f.run(red(F_VFREDUSUM, 3, 2, 1)));
  EXPECT_EQ(f.regfile(), before);
  EXPECT_EQ(f.fflags(), 0u);
  EXPECT_EQ(f.vs(), 3u);
  EXPECT_TRUE(f.marker_logged());
  EXPECT_TRUE(f.logged_vregs().empty());
}

TEST(vfp_reduction, signed_zeros_and_nans_in_minimum_and_maximum) {
  red32_t f;
  f.vconfig(32, 0, 1);
  f.put(1, 0, 32, NZERO32);
  f.put(2, 0, 32, 0);
  ASSERT_FALSE(f.run(red(F_VFREDMAX, 3, 2, 1)));
  EXPECT_EQ(f.get(3, 0, 32), 0u);
  f.put(1, 0, 32, 0);
  f.put(2, 0, 32, NZERO32);
  ASSERT_FALSE(f.run(red(F_VFREDMIN, 3, 2, 1)));
  EXPECT_EQ(f.get(3, 0, 32), NZERO32);
  f.put(1, 0, 32, QNAN32);
  f.put(2, 0, 32, TWO32);
  ASSERT_FALSE(f.run(red(F_VFREDMAX, 3, 2, 1)));
  EXPECT_EQ(f.get(3, 0, 32), TWO32);
  EXPECT_EQ(f.fflags(), 0u);
  f.put(1, 0, 32, SNAN32);
  ASSERT_FALSE(f.run(red(F_VFREDMAX, 3, 2, 1)));
  EXPECT_EQ(f.get(3, 0, 32), TWO32);
  EXPECT_EQ(f.fflags(), FLAG_NV);
  f.fflags(0);
  f.put(2, 0, 32, ONE32);
  ASSERT_FALSE(f.run(red(F_VFREDOSUM, 3, 2, 1)));
  EXPECT_EQ(f.get(3, 0, 32), QNAN32);
  EXPECT_EQ(f.fflags(), FLAG_NV);
}

TEST(vfp_reduction, widening_sum_of_a_signalling_binary16_nan) {
  red32_t f;
  f.vconfig(16, 0, 1);
  f.put(1, 0, 32, ONE32);
  // A binary16 pattern with all-ones exponent and quiet bit clear: a signalling NaN.
  f.put(2, 0, 16, 0x7c01);
  ASSERT_FALSE(f.run(red(F_VFWREDOSUM, 3, 2, 1)));
  EXPECT_EQ(f.get(3, 0, 32), QNAN32);
  EXPECT_EQ(f.fflags(), FLAG_NV);
}

// vstart is nonzero, and the expectations require that the trap leaves vs(), vstart, the register
// file and the log as they were.
TEST(vfp_reduction, a_nonzero_vstart_traps_before_vs_is_touched) {
  for (uint32_t f6 : {F_VFREDOSUM, F_VFREDUSUM, F_VFREDMIN, F_VFWREDOSUM}) {
    red32_t f;
    f.vconfig(16, 0, 4);
    f.vu().vstart->write(1);
    f.vs(1);
    f.st().reg_write_log.clear();
    const auto before = f.regfile();
    const auto trap = f.run(red(f6, 3, 2, 1));
    ASSERT_TRUE(trap) << f6;
    EXPECT_EQ(trap->cause, CAUSE_ILLEGAL);
    EXPECT_EQ(f.vs(), 1u);
    EXPECT_FALSE(f.marker_logged());
    EXPECT_EQ(f.vu().vstart->read(), 1u);
    EXPECT_EQ(f.regfile(), before);
  }
}

// Each case has a legal vtype (checked by vill), so the trap comes from the instruction's own
// checks. The expectations require the logged marker and vs() 3 with registers and fflags
// untouched.
TEST(vfp_reduction, failures_after_the_configuration_entry) {
  struct {
    const char* isa;
    unsigned sew, lmul_field;
    uint32_t bits;
    reg_t frm;
    unsigned fs;
  } cases[] = {
      {"rv64gcv_zvfh", 64, 0, red(F_VFWREDOSUM, 3, 2, 1), 0, 1},  // 2 * SEW > ELEN
      {"rv64gcv_zvfh", 32, 1, red(F_VFREDOSUM, 3, 3, 1), 0, 1},   // vs2 misaligned
      {"rv64gcv_zvfh", 32, 0, red(F_VFREDOSUM, 3, 2, 1), 0, 0},   // FS Off
      {"rv64gcv_zvfh", 32, 0, red(F_VFREDMIN, 3, 2, 1), 5, 1},    // reserved frm
      {"rv64gcv", 16, 0, red(F_VFREDMAX, 3, 2, 1), 0, 1},         // no Zvfh
      {"rv64imafdc_zve64f_zvl128b", 32, 0, red(F_VFWREDOSUM, 3, 2, 1), 0, 1},  // no binary64 accumulator
  };
  for (const auto& c : cases) {
    vfp_fixture_t f(c.isa, true);
    f.vconfig(c.sew, c.lmul_field, 2);
    ASSERT_FALSE(f.vu().vill) << c.isa;
    f.frm(c.frm);
    f.fflags(0);
    f.fs(c.fs);
    f.vs(1);
    f.st().reg_write_log.clear();
    const auto before = f.regfile();
    const auto trap = f.run(c.bits);
    ASSERT_TRUE(trap) << c.isa << " " << c.bits;
    EXPECT_EQ(trap->cause, CAUSE_ILLEGAL);
    EXPECT_EQ(f.vs(), 3u) << c.bits;
    EXPECT_TRUE(f.marker_logged());
    EXPECT_EQ(f.regfile(), before);
    EXPECT_EQ(f.fflags(), 0u);
  }
  // masked into v0 is legal: only element 0 of v0 changes
  red32_t f;
  // Mask bits 1 and 2 are set, so elements 1 and 2 are active. Byte 4 begins element 1 of v0 at
  // SEW 32.
  f.vreg(0)[0] = 0b0110;
  f.vreg(0)[4] = 0x77;
  f.put(1, 0, 32, ONE32);
  for (reg_t i = 0; i < 4; i++) f.put(2, i, 32, ONE32);
  ASSERT_FALSE(f.run(red(F_VFREDOSUM, 0, 2, 1, false)));
  // Seed 1 plus the two active elements gives 3.0. The mask is read before element 0 of v0 is
  // overwritten.
  EXPECT_EQ(f.get(0, 0, 32), 0x40400000u);  // 1 + 1 + 1
  EXPECT_EQ(f.vreg(0)[4], 0x77);
}

}  // namespace
