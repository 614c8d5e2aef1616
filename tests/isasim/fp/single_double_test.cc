// Single and double precision against the host's floating point: every
// arithmetic instruction, the fused multiply-adds, the conversions between
// the two formats and from integers, under the four IEEE rounding modes (rm
// field and dynamic frm), with results and flags compared bit for bit; the
// conversions to integers, compares, minimum/maximum and classify against
// a model of the ISA rules.  Each runs in the f registers (F/D), in the x
// registers (Zfinx/Zdinx, RV64), in RV32 register pairs and in an E build,
// fast and logged.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <functional>
#include <limits>

#include "fp_fixture.h"
#include "softfloat.h"

namespace {

// Register numbers for the operands and the result; all are even and below 16, so they fit rv32e
// and each can start an RV32 register pair.
constexpr unsigned RD = 10, R1 = 12, R2 = 14, R3 = 6;

// One fixture configuration: an ISA string and whether the fixture runs logged.
struct config_t {
  const char* isa;
  bool logged;
};
// F/D in f registers and Zdinx in x registers, on RV64 and RV32, plus an RV32E build, fast and
// logged.
const config_t kConfigs[] = {
    {"rv64imafdc", false},   {"rv64imafdc", true},     {"rv32imafdc", false},   {"rv64ima_zdinx", false},
    {"rv64ima_zdinx", true}, {"rv32ima_zdinx", false}, {"rv32ima_zdinx", true}, {"rv32ema_zdinx", true},
};

// Maps a host type to its register width, its fmt code in encodings and its canonical quiet NaN.
template <typename HT>
struct host_fmt;
template <>
struct host_fmt<float> {
  using U = uint32_t;
  static constexpr unsigned w = 32, fmt = S;
  static constexpr U qnan = 0x7fc00000;
};
template <>
struct host_fmt<double> {
  using U = uint64_t;
  static constexpr unsigned w = 64, fmt = D;
  static constexpr U qnan = 0x7ff8000000000000;
};

template <typename HT>
std::vector<HT> values() {
  using L = std::numeric_limits<HT>;
  using U = typename host_fmt<HT>::U;
  const HT snan =
      bits_as<HT>(U(host_fmt<HT>::qnan ^ (U(3) << (L::digits - 2))));  // quiet bit clear, payload 1
  // 18 operands: signed zeros and ones, ordinary values, the ends of the normal range, the
  // smallest subnormal, a negative subnormal (-0.75 times the smallest normal), both infinities
  // and two NaN-named entries.
  return {HT(0),           -HT(0),
          HT(1),           HT(-1),
          HT(1.5),         HT(-2.5),
          HT(0.1),         HT(3),
          HT(1e30),        HT(-7e-30),
          L::max(),        L::min(),
          L::denorm_min(), -L::min() * HT(0.75),
          L::infinity(),   -L::infinity(),
          L::quiet_NaN(),  snan};
}

template <typename HT>
typename host_fmt<HT>::U expect_bits(HT v) {
  using U = typename host_fmt<HT>::U;
  // Any host NaN is expected as the canonical NaN, and other results are expected bit for bit.
  return std::isnan(v) ? host_fmt<HT>::qnan : bits_as<U>(v);
}

// One instruction on operands a, b, c of the format; answers the result
// bits (w wide) and the accrued flags.
template <typename HT>
std::pair<uint64_t, uint32_t> run(fp_fixture_t& f, uint32_t insn, std::vector<uint64_t> ops, unsigned w_out,
                                  bool int_out = false) {
  const unsigned regs[3] = {R1, R2, R3};
  // ops[i] goes to R1, R2, R3 in order at the format's width, so at most three operands may be
  // passed.
  for (size_t i = 0; i < ops.size(); i++) f.put(regs[i], ops[i], host_fmt<HT>::w);
  f.st().fflags->write(0);
  f.exec(insn);
  EXPECT_EQ(softfloat_exceptionFlags, 0) << "the library's flags are left clear";
  // int_out reads RD as an integer register, for compares, classify and conversions to integers;
  // w_out is ignored then.
  const uint64_t r = int_out ? f.x(RD) : f.get(RD, w_out);
  return {r, uint32_t(f.fflags())};
}

template <typename HT>
void arithmetic_against_host(const config_t& cfg) {
  using U = typename host_fmt<HT>::U;
  constexpr unsigned fmt = host_fmt<HT>::fmt, w = host_fmt<HT>::w;
  fp_fixture_t f(cfg.isa, cfg.logged);
  const auto vals = values<HT>();
  struct binop {
    const char* name;
    uint32_t f5;
    std::function<HT(HT, HT)> host;
  };
  // Instruction function codes, each paired with the host operation it is checked against.
  const binop binops[] = {
      {"add", F_ADD, [](HT a, HT b) { return a + b; }},
      {"sub", F_SUB, [](HT a, HT b) { return a - b; }},
      {"mul", F_MUL, [](HT a, HT b) { return a * b; }},
      {"div", F_DIV, [](HT a, HT b) { return a / b; }},
  };
  for (unsigned rm : {RNE, RTZ, RDN, RUP, DYN}) {
    // DYN takes the rounding mode from frm, which is set to RUP in that pass, so the host
    // reference runs in RUP.
    const unsigned mode = rm == DYN ? RUP : rm;
    // frm is written in every pass, and the static modes must ignore it.
    f.st().frm->write(mode);
    for (HT a : vals) {
      const U ab = bits_as<U>(a);
      for (const auto& op : binops) {
        for (HT b : vals) {
          auto [want, wflags] = under(mode, [&] {
            volatile HT x = a, y = b;
            // The call goes through std::function on volatile copies, so the host computes at run
            // time in mode.
            return HT(op.host(x, y));
          });
          auto [got, gflags] = run<HT>(f, fop(op.f5, fmt, R2, R1, rm, RD), {ab, bits_as<U>(b)}, w);
          // The first mismatch stops the test.
          ASSERT_EQ(got, expect_bits(want))
              << cfg.isa << " " << op.name << " " << a << ", " << b << " rm " << rm;
          ASSERT_EQ(gflags, wflags) << cfg.isa << " " << op.name << " " << a << ", " << b << " rm " << rm;
        }
      }
      {
        auto [want, wflags] = under(mode, [&] {
          volatile HT x = a;
          return HT(std::sqrt(HT(x)));
        });
        auto [got, gflags] = run<HT>(f, fop(F_SQRT, fmt, 0, R1, rm, RD), {ab}, w);
        ASSERT_EQ(got, expect_bits(want)) << cfg.isa << " sqrt " << a;
        ASSERT_EQ(gflags, wflags) << cfg.isa << " sqrt " << a;
      }
      // The fused forms over a smaller grid.
      const uint32_t fma_ops[4] = {OP_FMADD, OP_FMSUB, OP_FNMSUB, OP_FNMADD};
      for (int k = 0; k < 4; k++) {
        // A sparser grid: with 18 values, b takes indices 2, 5, 8, 11, 14 and 17 and c the even
        // indices 0 to 16, which makes 54 pairs for each a and form.
        for (size_t i = 2; i < vals.size(); i += 3) {
          for (size_t j = 0; j < vals.size(); j += 2) {
            const HT b = vals[i], c = vals[j];
            auto [want, wflags0] = under(mode, [&] {
              // k 0 to 3 are fmadd, fmsub, fnmsub and fnmadd: a*b+c, a*b-c, -(a*b)+c and -(a*b)-c.
              // Negating a negates the product exactly, so std::fma gives each form with one
              // rounding.
              volatile HT x = (k >= 2) ? -a : a, y = b, z = (k == 1 || k == 3) ? -c : c;
              return HT(std::fma(HT(x), HT(y), HT(z)));
            });
            // Copied so the invalid flag for infinity times zero can be added.
            uint32_t wflags = wflags0;
            auto [got, gflags] =
                run<HT>(f, fop4(fma_ops[k], fmt, R3, R2, R1, rm, RD), {ab, bits_as<U>(b), bits_as<U>(c)}, w);
            // The ISA raises invalid for infinity times zero even with a quiet NaN addend.
            if ((std::isinf(a) && b == 0) || (a == 0 && std::isinf(b))) wflags |= FLAG_NV;
            // A negated NaN operand still gives the canonical NaN.
            ASSERT_EQ(got, expect_bits(want))
                << cfg.isa << " fma form " << k << " " << a << " " << b << " " << c;
            ASSERT_EQ(gflags, wflags) << cfg.isa << " fma form " << k << " " << a << " " << b << " " << c;
          }
        }
      }
    }
  }
}

TEST(SingleDouble, ArithmeticMatchesTheHostInEveryModeAndForm) {
  for (const auto& cfg : kConfigs) {
    // SCOPED_TRACE adds the ISA string to every failure inside the loop body.
    SCOPED_TRACE(cfg.isa);
    arithmetic_against_host<float>(cfg);
    arithmetic_against_host<double>(cfg);
  }
}

TEST(SingleDouble, PrecisionAndIntegerConversionsMatchTheHost) {
  for (const auto& cfg : kConfigs) {
    SCOPED_TRACE(cfg.isa);
    fp_fixture_t f(cfg.isa, cfg.logged);
    const bool rv32 = f.xlen32();
    for (unsigned rm : {RNE, RTZ, RDN, RUP}) {
      for (double d : values<double>()) {
        // Narrowing rounds under rm and may overflow, underflow or be inexact; the host conversion
        // supplies both the value and the flags.
        auto [want, wflags] = under(rm, [&] {
          volatile double x = d;
          return float(x);
        });
        auto [got, gflags] = run<double>(f, fop(F_CVT_FF, S, D, R1, rm, RD), {bits_as<uint64_t>(d)}, 32);
        EXPECT_EQ(got, expect_bits(want)) << "fcvt.s.d " << d;
        EXPECT_EQ(gflags, wflags) << "fcvt.s.d " << d;
      }
      for (float s : values<float>()) {
        auto [want, wflags] = under(rm, [&] {
          volatile float x = s;
          return double(x);
        });
        // Widening is exact, so only a NaN operand can change the expected bits.
        auto [got, gflags] = run<float>(f, fop(F_CVT_FF, D, S, R1, rm, RD), {bits_as<uint32_t>(s)}, 64);
        EXPECT_EQ(got, expect_bits(want)) << "fcvt.d.s " << s;
        EXPECT_EQ(gflags, wflags) << "fcvt.d.s " << s;
      }
      // From integers: w, wu always; l, lu on RV64.
      const uint64_t ints[] = {0,
                               1,
                               ALL,
                               16777217,
                               0x80000000,
                               0x7fffffff,
                               0xffffffff,
                               0x20000000000001,
                               0x8000000000000000,
                               0x7fffffffffffffff,
                               0xfffffffffffffff1};
      for (uint64_t v : ints) {
        for (unsigned kind = 0; kind < 4; kind++) {
          // RV32 runs only w and wu.
          if (rv32 && kind >= 2) continue;
          // The 32-bit kinds take the low 32 bits as their source.
          const uint32_t w32 = uint32_t(v);
          // 16777217 (2^24 + 1) is not a float, so under RNE it becomes 2^24 with inexact and
          // under RUP 2^24 + 2; 0x20000000000001 (2^53 + 1) does the same for double.
          auto hs = under(rm, [&] {
            volatile uint64_t t = v;
            volatile uint32_t u = w32;
            return kind == 0   ? float(int32_t(u))
                   : kind == 1 ? float(uint32_t(u))
                   : kind == 2 ? float(int64_t(t))
                               : float(uint64_t(t));
          });
          auto hd = under(rm, [&] {
            volatile uint64_t t = v;
            volatile uint32_t u = w32;
            return kind == 0   ? double(int32_t(u))
                   : kind == 1 ? double(uint32_t(u))
                   : kind == 2 ? double(int64_t(t))
                               : double(uint64_t(t));
          });
          // On RV32 the register holds the low 32 bits, sign-extended.
          f.x(R1) = rv32 ? sext(v, 32) : v;
          f.st().fflags->write(0);
          f.exec(fop(F_CVT_FROM_INT, S, kind, R1, rm, RD));
          EXPECT_EQ(f.get(RD, 32), bits_as<uint32_t>(hs.first))
              << "fcvt.s from int kind " << kind << " " << v;
          EXPECT_EQ(f.fflags(), hs.second);
          // The flags are cleared again so the double conversion reports only its own.
          f.x(R1) = rv32 ? sext(v, 32) : v;
          f.st().fflags->write(0);
          f.exec(fop(F_CVT_FROM_INT, D, kind, R1, rm, RD));
          EXPECT_EQ(f.get(RD, 64), bits_as<uint64_t>(hd.first))
              << "fcvt.d from int kind " << kind << " " << v;
          EXPECT_EQ(f.fflags(), hd.second);
        }
      }
    }
  }
}

template <typename HT>
void to_int_case(const config_t& cfg) {
  using U = typename host_fmt<HT>::U;
  constexpr unsigned fmt = host_fmt<HT>::fmt;
  fp_fixture_t f(cfg.isa, cfg.logged);
  const bool rv32 = f.xlen32();
  std::vector<HT> vals = values<HT>();
  // Values at the integer ends: around 2^31, 2^32, 2^63 and 2^64, and below -2^31. As a float,
  // 2147483647.5 becomes 2^31, one above the w range.
  for (HT extra : {HT(-0.4), HT(0.5), HT(-1.5), HT(2147483647.5), HT(-2147483648.0), HT(-2147483649.0),
                   HT(2147483648.0), HT(4294967295.0), HT(4294967296.0), HT(-3.5e9), HT(9.3e18), HT(1.9e19)})
    vals.push_back(extra);
  // RMM is included here, because the model rather than the host gives the reference.
  for (unsigned rm : {RNE, RTZ, RDN, RUP, RMM}) {
    for (HT a : vals) {
      for (unsigned kind = 0; kind < 4; kind++) {
        if (rv32 && kind >= 2) continue;
        const unsigned n = kind < 2 ? 32 : 64;
        auto [want, wflags] = to_int_model(a, rm, n, kind % 2 == 0);
        if (n == 32) want = sext(want & 0xffffffff, 32);  // 32-bit results are sign-extended, also wu
        // The result is read as an integer register.
        auto [got, gflags] = run<HT>(f, fop(F_CVT_TO_INT, fmt, kind, R1, rm, RD), {bits_as<U>(a)}, 0, true);
        // On RV32 the register is compared sign-extended from 32 bits.
        EXPECT_EQ(got, rv32 ? sext(want, 32) : want)
            << cfg.isa << " to int kind " << kind << " of " << a << " rm " << rm;
        EXPECT_EQ(gflags, wflags) << cfg.isa << " to int kind " << kind << " of " << a << " rm " << rm;
      }
    }
  }
}

TEST(SingleDouble, ConversionsToIntegersSaturate) {
  for (const auto& cfg : kConfigs) {
    to_int_case<float>(cfg);
    to_int_case<double>(cfg);
  }
}

template <typename HT>
bool is_snan(HT v) {
  using U = typename host_fmt<HT>::U;
  // A NaN whose quiet bit, the top fraction bit at digits - 2 (bit 22 for float, bit 51 for
  // double), is clear.
  return std::isnan(v) && !(bits_as<U>(v) & (U(1) << (std::numeric_limits<HT>::digits - 2)));
}

// Compares, minimum/maximum and classify by the ISA rules.
template <typename HT>
void compare_case(const config_t& cfg) {
  using U = typename host_fmt<HT>::U;
  constexpr unsigned fmt = host_fmt<HT>::fmt, w = host_fmt<HT>::w;
  fp_fixture_t f(cfg.isa, cfg.logged);
  const auto vals = values<HT>();
  for (HT a : vals) {
    for (HT b : vals) {
      const bool any_nan = std::isnan(a) || std::isnan(b), any_snan = is_snan(a) || is_snan(b);
      const U ab = bits_as<U>(a), bb = bits_as<U>(b);
      struct cmp {
        unsigned rm;
        bool want;
        uint32_t flags;
      } cmps[] = {{2, !any_nan && a == b, any_snan ? FLAG_NV : 0},
                  {1, !any_nan && a < b, any_nan ? FLAG_NV : 0},
                  {0, !any_nan && a <= b, any_nan ? FLAG_NV : 0}};
      for (const auto& c : cmps) {
        auto [got, gflags] = run<HT>(f, fop(F_CMP, fmt, R2, R1, c.rm, RD), {ab, bb}, 0, true);
        EXPECT_EQ(got, reg_t(c.want)) << "compare " << c.rm << " " << a << " " << b;
        EXPECT_EQ(gflags, c.flags) << "compare " << c.rm << " " << a << " " << b;
      }
      for (unsigned is_max = 0; is_max < 2; is_max++) {
        U want;
        // Two NaNs give the canonical NaN, and one NaN gives the other operand. Equal values
        // differ only as signed zeros: for min (is_max 0) a is taken when it is negative, so
        // min(+0, -0) is -0 and max(+0, -0) is +0.
        if (std::isnan(a) && std::isnan(b))
          want = host_fmt<HT>::qnan;
        else if (std::isnan(a))
          want = bb;
        else if (std::isnan(b))
          want = ab;
        else if (a == b)  // only the zeros differ: -0 is below +0
          want = (std::signbit(a) != is_max) ? ab : bb;
        else
          want = ((a < b) != bool(is_max)) ? ab : bb;
        auto [got, gflags] = run<HT>(f, fop(F_MINMAX, fmt, R2, R1, is_max, RD), {ab, bb}, w);
        EXPECT_EQ(got, want) << (is_max ? "max " : "min ") << a << " " << b;
        // Only a signalling operand raises invalid.
        EXPECT_EQ(gflags, any_snan ? FLAG_NV : 0u) << (is_max ? "max " : "min ") << a << " " << b;
      }
    }
    // Classify: one of ten bits.
    unsigned cls;
    const bool neg = std::signbit(a);
    // The bit order is -inf 0, negative normal 1, negative subnormal 2, -0 3, +0 4, positive
    // subnormal 5, positive normal 6, +inf 7, signalling NaN 8 and quiet NaN 9.
    switch (std::fpclassify(a)) {
      case FP_INFINITE:
        cls = neg ? 0 : 7;
        break;
      case FP_NORMAL:
        cls = neg ? 1 : 6;
        break;
      case FP_SUBNORMAL:
        cls = neg ? 2 : 5;
        break;
      case FP_ZERO:
        cls = neg ? 3 : 4;
        break;
      default:
        cls = is_snan(a) ? 8 : 9;
    }
    // rm 1 on F_MV_X selects fclass, whose answer has exactly one bit set.
    auto [got, gflags] = run<HT>(f, fop(F_MV_X, fmt, 0, R1, 1, RD), {bits_as<U>(a)}, 0, true);
    EXPECT_EQ(got, reg_t(1) << cls) << "fclass " << a;
    // fclass raises no flags for any input.
    EXPECT_EQ(gflags, 0u);
  }
}

TEST(SingleDouble, ComparesMinMaxAndClassifyFollowTheIsaRules) {
  for (const auto& cfg : kConfigs) {
    SCOPED_TRACE(cfg.isa);
    compare_case<float>(cfg);
    compare_case<double>(cfg);
  }
}

}  // namespace
#include <mpfr.h>
namespace {

// Round to nearest, ties away from zero, of a + b, a * b and a * b + c for
// normal-range results: the exact value from MPFR at a wide precision,
// rounded once to the format.
template <typename HT>
HT mpfr_rmm(int op, HT a, HT b, HT c) {
  mpfr_t x, y, z, r;
  // 2400 bits hold the exact sums and products of the operands used below, so the first operation
  // does not round.
  mpfr_inits2(2400, x, y, z, r, (mpfr_ptr)0);
  // Every float and double is exactly a double, so these settings do not round.
  mpfr_set_d(x, double(a), MPFR_RNDN), mpfr_set_d(y, double(b), MPFR_RNDN),
      mpfr_set_d(z, double(c), MPFR_RNDN);
  if (op == 0) mpfr_add(r, x, y, MPFR_RNDN);
  if (op == 1) mpfr_mul(r, x, y, MPFR_RNDN);
  if (op == 2) mpfr_fma(r, x, y, z, MPFR_RNDN);
  // This is the single rounding, to the format's significand width with ties away from zero. It
  // takes no account of the format's exponent range, so subnormal results lie outside what this
  // reference models.
  mpfr_prec_round(r, std::numeric_limits<HT>::digits, MPFR_RNDNA);
  // r now has at most digits bits, so reading it as a double and then as HT is exact.
  const HT out = HT(mpfr_get_d(r, MPFR_RNDN));
  mpfr_clears(x, y, z, r, (mpfr_ptr)0);
  return out;
}

TEST(SingleDouble, RoundToNearestMaxMagnitudeMatchesMpfr) {
  for (const char* isa : {"rv64imafdc", "rv32ima_zdinx"}) {
    fp_fixture_t f(isa);
    const double ds[] = {1.0, 1.0 + 0x1p-52, 3.0, 0.1, -7.25, 1e10, -1.0 - 0x1p-30, 0x1p-1000};
    const float fs[] = {1.0f, 1.0f + 0x1p-23f, 3.0f, 0.1f, -7.25f, 1e10f, -1.0f - 0x1p-12f, 0x1p-60f};
    for (int i = 0; i < 8; i++) {
      for (int j = 0; j < 8; j++) {
        // b is ds[j] scaled by 2^-53, which for ds[j] = 1 is half an ulp of 1.0. Then 1 + 2^-53 is
        // a tie that RMM rounds away to 1 + 2^-52, where RNE would keep 1.0.
        const double a = ds[i], b = ds[j] * 0x1p-53, c = ds[(i + j) % 8];
        // The same holds for single with 2^-24, which is half an ulp of 1.0f.
        const float sa = fs[i], sb = fs[j] * 0x1p-24f, sc = fs[(i + j) % 8];
        // add: ties are common when b sits at half an ulp of a.
        EXPECT_EQ(
            run<double>(f, fop(F_ADD, D, R2, R1, RMM, RD), {bits_as<uint64_t>(a), bits_as<uint64_t>(b)}, 64)
                .first,
            bits_as<uint64_t>(mpfr_rmm<double>(0, a, b, 0)))
            << a << " + " << b;
        EXPECT_EQ(
            run<float>(f, fop(F_ADD, S, R2, R1, RMM, RD), {bits_as<uint32_t>(sa), bits_as<uint32_t>(sb)}, 32)
                .first,
            bits_as<uint32_t>(mpfr_rmm<float>(0, sa, sb, 0)))
            << sa << " + " << sb;
        EXPECT_EQ(
            run<double>(f, fop(F_MUL, D, R2, R1, RMM, RD), {bits_as<uint64_t>(a), bits_as<uint64_t>(c)}, 64)
                .first,
            bits_as<uint64_t>(mpfr_rmm<double>(1, a, c, 0)));
        // Operands {a, c, b} fill R1, R2 and R3, so the instruction computes a * c + b, matching
        // mpfr_rmm(2, a, c, b).
        EXPECT_EQ(run<double>(f, fop4(OP_FMADD, D, R3, R2, R1, RMM, RD),
                              {bits_as<uint64_t>(a), bits_as<uint64_t>(c), bits_as<uint64_t>(b)}, 64)
                      .first,
                  bits_as<uint64_t>(mpfr_rmm<double>(2, a, c, b)));
        EXPECT_EQ(run<float>(f, fop4(OP_FMADD, S, R3, R2, R1, RMM, RD),
                             {bits_as<uint32_t>(sa), bits_as<uint32_t>(sc), bits_as<uint32_t>(sb)}, 32)
                      .first,
                  bits_as<uint32_t>(mpfr_rmm<float>(2, sa, sc, sb)));
      }
    }
  }
}

}  // namespace
