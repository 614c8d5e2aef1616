// The additional floating-point instructions: the fli constants against the
// host's own values in every precision, fround/froundnx against the host's
// nearbyint/rint under the four modes, the NaN-propagating minimum and
// maximum, the quiet compares, fcvtmod.w.d worked from the ISA, and the
// moves between wide f registers and x register pairs.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>

#include "fp_fixture.h"
#include "softfloat.h"

namespace {

// Checks the Zfa instructions on the simulator through fp_fixture_t: each test builds a hart for
// an ISA string, encodes instructions with fop, runs them with exec or try_exec, and reads back f
// registers, x registers and fflags. Expected values come either from the host's own conversions
// and rounding (fli, fround) or from hand-picked bit patterns (min/max, compares, fcvtmod, moves).
// fflags is cleared before each checked instruction, so the flags compared are only those that
// instruction raised. An illegal encoding shows up as try_exec returning a trap whose cause is 2.
constexpr uint32_t F_FLI_MV = 0x1e;  // fli: rs2 = 1; fmvp: funct5 0x16
constexpr uint32_t F_FMVP = 0x16;

// fli keeps rs2 fixed at 1, puts the table index in the rs1 field and leaves the rm field at 0.
uint32_t fli(unsigned fmt, unsigned idx, unsigned rd) { return fop(F_FLI_MV, fmt, 1, idx, 0, rd); }

// The constants of the fli table, as values.
double fli_value(unsigned i, double min_normal) {
  // Indices 2 to 29 map to tail[i - 2]; for example, i = 16 gives tail[14] = 1.0. Index 31 is not
  // covered here, so callers must handle it before calling.
  static const double tail[] = {0x1p-16, 0x1p-15, 0x1p-8, 0x1p-7, 0.0625, 0.125,   0.25,
                                0.3125,  0.375,   0.4375, 0.5,    0.625,  0.75,    0.875,
                                1.0,     1.25,    1.5,    1.75,   2.0,    2.5,     3.0,
                                4.0,     8.0,     16.0,   128.0,  256.0,  32768.0, 65536.0};
  if (i == 0) return -1.0;
  // The least positive normal differs by precision, so the caller passes it in: FLT_MIN, DBL_MIN,
  // or 0x1p-14 for half.
  if (i == 1) return min_normal;
  if (i == 30) return std::numeric_limits<double>::infinity();
  return tail[i - 2];
}

TEST(Zfa, FliConstantsInEveryPrecision) {
  fp_fixture_t f("rv64imafdq_zfh_zfa", true);
  // All 32 indices are loaded in four formats into f1 to f4. The quad result in f4 is compared as
  // the two 64-bit halves of fpr[4].
  for (unsigned i = 0; i < 32; i++) {
    f.exec(fli(S, i, 1));
    f.exec(fli(D, i, 2));
    f.exec(fli(H, i, 3));
    f.exec(fli(Q, i, 4));
    // Index 31 is the canonical quiet NaN in each format, so it is checked against fixed patterns
    // rather than a host conversion.
    if (i == 31) {
      EXPECT_EQ(f.get(1, 32), 0x7fc00000u);
      EXPECT_EQ(f.get(2, 64), 0x7ff8000000000000u);
      EXPECT_EQ(f.get(3, 16), 0x7e00u);
      EXPECT_EQ(f.st().fpr[4].v[1], 0x7fff800000000000u);
      continue;
    }
    EXPECT_EQ(f.get(1, 32), bits_as<uint32_t>(float(fli_value(i, FLT_MIN)))) << i;
    EXPECT_EQ(f.get(2, 64), bits_as<uint64_t>(fli_value(i, DBL_MIN))) << i;
    // Half values go through _Float16; for i = 2, 0x1p-16 is subnormal in half, which is checked
    // explicitly below as 0x0100.
    EXPECT_EQ(f.get(3, 16), bits_as<uint16_t>(_Float16(fli_value(i, 0x1p-14)))) << i;
    // Passing 0 as min_normal makes index 1 meaningless for quad, so that index is skipped here
    // and checked after the loop.
    const float128_t q = bits_as<float128_t>(__float128(fli_value(i, 0)));
    if (i != 1) {
      // Every other constant has only a few significand bits, so the low half of the binary128
      // value is zero.
      EXPECT_EQ(f.st().fpr[4].v[0], 0u) << i;
      EXPECT_EQ(f.st().fpr[4].v[1], q.v[1]) << i;
    }
  }
  // Binary128's least normal is 2^-16382, whose biased exponent is 1, so the high half is
  // 0x0001000000000000.
  f.exec(fli(Q, 1, 4));
  EXPECT_EQ(f.st().fpr[4].v[1], 0x0001000000000000u) << "least positive normal binary128";
  f.exec(fli(H, 2, 3));
  EXPECT_EQ(f.get(3, 16), 0x0100u);
  // Index 29 is 65536, which is above half's largest finite value of 65504, so fli.h gives
  // +infinity (0x7c00).
  f.exec(fli(H, 29, 3));
  EXPECT_EQ(f.get(3, 16), 0x7c00u);
  // fli raises no flags even where half overflows. After writing f registers, FS reads 3 (Dirty).
  EXPECT_EQ(f.fflags(), 0u);
  EXPECT_EQ(f.fs(), 3u);
}

TEST(Zfa, RoundToIntegralMatchesTheHost) {
  fp_fixture_t f("rv64imafd_zfa");
  // float(d) turns 1e300 into infinity and 0x1p-1070 into zero, so the single-precision pass also
  // sees those edge cases.
  const double vals[] = {2.5, -0.4, 0.5, -1.5, 1e300, -0.0, 3.0, 0x1p52 + 0.5, 0x1p-1070, -7.75};
  for (unsigned rm : {RNE, RTZ, RDN, RUP}) {
    f.st().frm->write(rm);
    for (unsigned exact = 0; exact < 2; exact++) {
      for (double d : vals) {
        // under() runs the host call with rm as the host rounding mode and returns the result
        // paired with the raised flags, which are compared against fflags. The volatile read keeps
        // the call from being folded at compile time.
        auto want = under(rm, [&] {
          volatile double x = d;
          // rint raises inexact when the value changes and nearbyint does not, matching froundnx
          // (rs2 5) and fround (rs2 4).
          return exact ? std::rint(double(x)) : std::nearbyint(double(x));
        });
        f.put(1, bits_as<uint64_t>(d), 64);
        f.st().fflags->write(0);
        // The double pass takes its mode from frm through DYN, while the single pass below encodes
        // rm in the instruction, so both paths are covered.
        f.exec(fop(F_CVT_FF, D, 4 + exact, 1, DYN, 2));
        EXPECT_EQ(f.get(2, 64), bits_as<uint64_t>(want.first)) << d << " rm " << rm << " exact " << exact;
        EXPECT_EQ(f.fflags(), want.second) << d << " rm " << rm << " exact " << exact;
        const float s = float(d);
        auto ws = under(rm, [&] {
          volatile float x = s;
          return exact ? std::rint(float(x)) : std::nearbyint(float(x));
        });
        f.put(1, bits_as<uint32_t>(s), 32);
        f.st().fflags->write(0);
        f.exec(fop(F_CVT_FF, S, 4 + exact, 1, rm, 2));
        EXPECT_EQ(f.get(2, 32), bits_as<uint32_t>(ws.first)) << s << " rm " << rm;
        EXPECT_EQ(f.fflags(), ws.second) << s << " rm " << rm;
      }
    }
  }
  // The mode is passed, not stored; rm 5 is illegal.
  softfloat_roundingMode = 2;
  f.put(1, bits_as<uint64_t>(2.5), 64);
  f.exec(fop(F_CVT_FF, D, 4, 1, RUP, 2));
  EXPECT_EQ(f.get(2, 64), bits_as<uint64_t>(3.0));
  // softfloat's global mode is still 2, so the static RUP reached the rounding without being
  // stored in the global.
  EXPECT_EQ(softfloat_roundingMode, 2);
  EXPECT_EQ(f.try_exec(fop(F_CVT_FF, S, 4, 1, 5, 2))->cause, 2u);
  // The global is reset so later tests start from round-to-nearest-even.
  softfloat_roundingMode = 0;
  fp_fixture_t h("rv64imaf_zfh_zfa");
  // 0x7c01 is a signalling NaN in half, so fround returns the canonical NaN 0x7e00 and raises
  // invalid.
  h.put(1, 0x7c01, 16);
  h.exec(fop(F_CVT_FF, H, 4, 1, RNE, 2));
  EXPECT_EQ(h.get(2, 16), 0x7e00u);
  EXPECT_EQ(h.fflags(), FLAG_NV);
}

TEST(Zfa, NanPropagatingMinMaxAndQuietCompares) {
  fp_fixture_t f("rv64imafdq_zfh_zfa");
  const uint32_t ONE = 0x3f800000;
  struct c {
    unsigned fmt, f3;  // 2 fminm, 3 fmaxm
    uint64_t a, b, want;
    uint32_t flags;
  } cases[] = {
      {S, 2, ONE, 0x7fc00000, 0x7fc00000, 0},
      {S, 2, 0x80000000, 0, 0x80000000, 0},
      {S, 3, 0x80000000, 0, 0, 0},
      {S, 3, 0, 0x80000000, 0, 0},
      {D, 3, 0x7ff0000000000001, 0x3ff0000000000000, 0x7ff8000000000000, FLAG_NV},
      {D, 2, 0x3ff0000000000000, 0x4000000000000000, 0x3ff0000000000000, 0},
      {H, 2, 0x8000, 0x0000, 0x8000, 0},
      {H, 3, 0x7e00, 0x3c00, 0x7e00, 0},
  };
  // fminm and fmaxm return the canonical NaN when either operand is NaN, order -0 below +0, and
  // raise invalid only for a signalling NaN such as 0x7ff0000000000001.
  for (const auto& k : cases) {
    // Only S, D and H appear in the cases; any other format would be read as 16 bits.
    const unsigned w = k.fmt == S ? 32 : k.fmt == D ? 64 : 16;
    f.put(1, k.a, w), f.put(2, k.b, w);
    f.st().fflags->write(0);
    f.exec(fop(F_MINMAX, k.fmt, 2, 1, k.f3, 3));
    EXPECT_EQ(f.get(3, w), k.want) << std::hex << k.a << " " << k.b;
    EXPECT_EQ(f.fflags(), k.flags);
  }
  // An rs2 that is not boxed counts as a NaN.
  f.put(1, ONE, 32);
  // The low word holds 1.0 but bits 63-32 of v[0] are zero, so the box check fails. No invalid is
  // raised because the substituted NaN is quiet.
  f.st().fpr[2] = float128_t{{0x3f800000, ALL}};
  f.st().fflags->write(0);
  f.exec(fop(F_MINMAX, S, 2, 1, 2, 3));
  EXPECT_EQ(f.get(3, 32), 0x7fc00000u);
  EXPECT_EQ(f.fflags(), 0u);
  // Quad: -0 below +0, NaN propagates.
  f.st().fpr[1] = float128_t{{0, 0x8000000000000000}}, f.st().fpr[2] = float128_t{{0, 0}};
  f.exec(fop(F_MINMAX, Q, 2, 1, 2, 3));
  EXPECT_EQ(f.st().fpr[3].v[1], 0x8000000000000000u);
  // This is a quiet quad NaN with a nonzero payload in the low half; fmaxm returns the canonical
  // NaN, whose low half is zero.
  f.st().fpr[2] = float128_t{{7, 0x7fff800000000000}};
  f.exec(fop(F_MINMAX, Q, 2, 1, 3, 3));
  EXPECT_EQ(f.st().fpr[3].v[0], 0u);
  EXPECT_EQ(f.st().fpr[3].v[1], 0x7fff800000000000u);

  // fleq (f3 4) and fltq (f3 5): no invalid for a quiet NaN, invalid for a signalling one.
  struct q {
    unsigned fmt, f3;
    uint64_t a, b;
    reg_t want;
    uint32_t flags;
  } cmps[] = {{S, 4, 0x7fc00000, ONE, 0, 0},
              {D, 5, 0x7ff0000000000001, 0x3ff0000000000000, 0, FLAG_NV},
              {H, 4, 0x8000, 0x0000, 1, 0},
              {H, 5, 0x8000, 0x0000, 0, 0},
              {S, 5, ONE, 0x40000000, 1, 0}};
  // -0 and +0 compare equal, so fleq gives 1 and fltq gives 0; each result lands in x5.
  for (const auto& k : cmps) {
    const unsigned w = k.fmt == S ? 32 : k.fmt == D ? 64 : 16;
    f.put(1, k.a, w), f.put(2, k.b, w);
    f.st().fflags->write(0);
    f.exec(fop(F_CMP, k.fmt, 2, 1, k.f3, 5));
    EXPECT_EQ(f.x(5), k.want) << std::hex << k.a << " " << k.b;
    EXPECT_EQ(f.fflags(), k.flags);
  }
  // Whole binary128 bit patterns come from __float128; fltq on 1.0 and 2.0 gives 1.
  f.st().fpr[1] = bits_as<float128_t>(__float128(1.0)), f.st().fpr[2] = bits_as<float128_t>(__float128(2.0));
  f.exec(fop(F_CMP, Q, 2, 1, 5, 5));
  EXPECT_EQ(f.x(5), 1u);
}

TEST(Zfa, ModularConversion) {
  // This reads f1, writes x5, and encodes RTZ, the only rounding field that fcvtmod.w.d accepts.
  const uint32_t fcvtmod = fop(F_CVT_TO_INT, D, 8, 1, RTZ, 5);
  // x5 gets the low 32 bits of the truncated value, sign-extended. For example, 4294967301 = 2^32
  // + 5 gives 5, and 2^31 wraps to 0xffffffff80000000. 0x1.8p31 + 0.25 truncates to 0xc0000000 and
  // becomes 0xffffffffc0000000. Out-of-range inputs raise only invalid, never inexact, while
  // in-range fractions raise inexact.
  struct c {
    double in;
    reg_t want;
    uint32_t flags;
  } cases[] = {{3.7, 3, FLAG_NX},
               {-3.7, reg_t(-3), FLAG_NX},
               {-2147483648.0, 0xffffffff80000000, 0},
               {2147483648.0, 0xffffffff80000000, FLAG_NV},
               {4294967301.0, 5, FLAG_NV},
               {4294967296.5, 0, FLAG_NV},
               {1e300, 0, FLAG_NV},
               {std::numeric_limits<double>::infinity(), 0, FLAG_NV},
               {std::numeric_limits<double>::quiet_NaN(), 0, FLAG_NV},
               {0x1p-1070, 0, FLAG_NX},
               {-0.0, 0, 0},
               {0x1p-70, 0, FLAG_NX},
               {-0x1p63, 0, FLAG_NV},
               {0x1.8p31 + 0.25, 0xffffffffc0000000, FLAG_NV}};
  // Every case runs at both XLENs, once with logging off and once with it on.
  for (const char* isa : {"rv64imafd_zfa", "rv32imafd_zfa"}) {
    for (bool logged : {false, true}) {
      fp_fixture_t f(isa, logged);
      for (const auto& k : cases) {
        f.put(1, bits_as<uint64_t>(k.in), 64);
        f.st().fflags->write(0);
        // softfloat's global flags are cleared as well, so only this instruction's flags can reach
        // fflags.
        softfloat_exceptionFlags = 0;
        f.exec(fcvtmod);
        EXPECT_EQ(f.x(5), k.want) << k.in;
        EXPECT_EQ(f.fflags(), k.flags) << k.in;
      }
      // The high half is zero, so the double is not NaN-boxed and is read as the canonical NaN,
      // which converts to 0 with invalid.
      f.st().fpr[1] = float128_t{{0x3ff0000000000000, 0}};
      f.st().fflags->write(0);
      f.exec(fcvtmod);
      EXPECT_EQ(f.x(5), 0u) << "not boxed: the canonical NaN";
      EXPECT_EQ(f.fflags(), FLAG_NV);
      // Only the round-toward-zero encoding is fcvtmod.w.d.
      EXPECT_EQ(f.try_exec(fcvtmod & ~(7u << 12))->cause, 2u);
    }
  }
}

TEST(Zfa, MovesOfWideRegisters) {
  // On rv32, fmvp.d.x builds a double from two x registers: rs1 (x2) gives the low word and rs2
  // (x3) gives the high word.
  fp_fixture_t f("rv32imafd_zfa", true);
  f.x(2) = 0, f.x(3) = 0x3ff00000;
  f.exec(fop(F_FMVP, D, 3, 2, 0, 1));  // fmvp.d.x f1, x2, x3
  EXPECT_EQ(f.st().fpr[1].v[0], 0x3ff0000000000000u);
  EXPECT_EQ(f.st().fpr[1].v[1], ALL);
  f.exec(fop(F_MV_X, D, 1, 1, 0, 4));  // fmvh.x.d x4, f1
  EXPECT_EQ(f.x(4), 0x3ff00000u);
  f.st().fpr[1].v[0] = 0xbff0000000000000;
  // On rv32, the high word 0xbff00000 reads back from x4 sign-extended to 64 bits.
  f.exec(fop(F_MV_X, D, 1, 1, 0, 4));
  EXPECT_EQ(f.x(4), 0xffffffffbff00000u) << "sign-extended";
  // Clearing the upper half unboxes the double, so fmvh.x.d returns the high word of the canonical
  // NaN.
  f.st().fpr[1].v[1] = 0;
  f.exec(fop(F_MV_X, D, 1, 1, 0, 4));
  EXPECT_EQ(f.x(4), 0x7ff80000u) << "not boxed: the canonical NaN";
  fp_fixture_t e("rv32emafd_zfa");
  // RV32E has only x0 to x15, so x16 or x17 in either move traps.
  EXPECT_EQ(e.try_exec(fop(F_FMVP, D, 16, 2, 0, 1))->cause, 2u) << "x16 as a source";
  EXPECT_EQ(e.try_exec(fop(F_MV_X, D, 1, 1, 0, 17))->cause, 2u) << "x17 as the destination";

  fp_fixture_t q("rv64imafdq_zfa", true);
  q.x(2) = 0x1111222233334444, q.x(3) = 0x5555666677778888;
  // On rv64 with Q, x2 supplies the low 64 bits and x3 the high 64 bits of the quad.
  q.exec(fop(F_FMVP, Q, 3, 2, 0, 1));  // fmvp.q.x
  EXPECT_EQ(q.st().fpr[1].v[0], 0x1111222233334444u);
  EXPECT_EQ(q.st().fpr[1].v[1], 0x5555666677778888u);
  q.exec(fop(F_MV_X, Q, 1, 1, 0, 4));  // fmvh.x.q
  EXPECT_EQ(q.x(4), 0x5555666677778888u);
  // Each pair of moves lives at one XLEN only.
  EXPECT_EQ(q.try_exec(fop(F_FMVP, D, 3, 2, 0, 1))->cause, 2u);
  EXPECT_EQ(q.try_exec(fop(F_MV_X, D, 1, 1, 0, 4))->cause, 2u);
  fp_fixture_t q32("rv32imafdq_zfa");
  // With XLEN 32, the quad pair moves trap as well.
  EXPECT_EQ(q32.try_exec(fop(F_FMVP, Q, 3, 2, 0, 1))->cause, 2u);
  EXPECT_EQ(q32.try_exec(fop(F_MV_X, Q, 1, 1, 0, 4))->cause, 2u);
}

TEST(Zfa, ExtensionTests) {
  // fli.h needs full Zfh, and fli.q needs Q; fli.d stays legal, so try_exec returns no trap.
  fp_fixture_t hmin("rv64imafd_zfhmin_zfa");
  EXPECT_EQ(hmin.try_exec(fli(H, 0, 1))->cause, 2u) << "Zfhmin is not enough";
  EXPECT_EQ(hmin.try_exec(fli(Q, 0, 1))->cause, 2u) << "no Q";
  EXPECT_FALSE(hmin.try_exec(fli(D, 0, 1)));
  fp_fixture_t nozfa("rv64imafdq_zfh");
  // Without Zfa, fli traps in every format.
  for (unsigned fmt : {S, D, H, Q}) EXPECT_EQ(nozfa.try_exec(fli(fmt, 0, 1))->cause, 2u);
  fp_fixture_t off("rv64imafd_zfa");
  // fs(0) turns the FP unit off, so even an otherwise valid fli traps.
  off.fs(0);
  EXPECT_EQ(off.try_exec(fli(S, 0, 1))->cause, 2u) << "FS Off";
}

}  // namespace
