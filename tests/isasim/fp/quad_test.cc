// Quad precision against the compiler's __float128 (add, subtract,
// multiply, divide and the conversions under the four rounding modes, with
// flags), and the cases of the ISA: whole-image operands, min/max,
// sign injection of NaN payloads, integer ends, flq/fsq alignment and the
// REF store trace.
#include <gtest/gtest.h>
#include <quadmath.h>

#include "fp_fixture.h"
#include "softfloat.h"

namespace {

// Register numbers for the operands and the result; all are below 16, so the rv32e build can use
// them.
constexpr unsigned RD = 10, R1 = 12, R2 = 14, R3 = 6;

// The raw 128-bit image of a host quad: v[0] is the low 64 bits, and v[1] is the high 64 bits with
// the sign and exponent.
float128_t img(__float128 v) { return bits_as<float128_t>(v); }
// Any NaN is replaced by the canonical quiet NaN, with high half 0x7fff800000000000 and low half
// 0.
float128_t canon(__float128 v) { return v != v ? float128_t{{0, 0x7fff800000000000}} : img(v); }
// Bitwise equality of both halves, so -0 and +0 differ and NaN payloads count.
bool same(const float128_t& a, const float128_t& b) { return a.v[0] == b.v[0] && a.v[1] == b.v[1]; }

std::vector<__float128> quads() {
  // An all-ones exponent with the quiet bit (bit 47 of the high half) clear and fraction 1 makes a
  // signalling NaN.
  const __float128 snan = bits_as<__float128>(float128_t{{1, 0x7fff000000000000}});
  // 1e4000Q and -1e-4000Q lie outside the double and single ranges, so the narrowing conversions
  // below overflow and underflow.
  return {0.0Q,
          -0.0Q,
          1.0Q,
          -1.0Q,
          1.5Q,
          0.1Q,
          3.0Q,
          1e4000Q,
          -1e-4000Q,
          FLT128_MAX,
          FLT128_MIN,
          FLT128_DENORM_MIN,
          __builtin_infq(),
          -__builtin_infq(),
          __builtin_nanq(""),
          snan,
          1.0Q + FLT128_EPSILON};
}

TEST(Quad, ArithmeticAndConversionsMatchFloat128) {
  for (const char* isa : {"rv64imafdqc", "rv32imafdqc", "rv32emafdqc"}) {
    fp_fixture_t f(isa, true);
    const auto vals = quads();
    for (unsigned rm : {RNE, RTZ, RDN, RUP}) {
      for (__float128 a : vals) {
        for (__float128 b : vals) {
          const uint32_t f5[4] = {F_ADD, F_SUB, F_MUL, F_DIV};
          for (int k = 0; k < 4; k++) {
            // Runs in the host rounding mode rm and answers the host result and its flags.
            auto want = under(rm, [&] {
              volatile __float128 x = a, y = b;
              return __float128(k == 0 ? x + y : k == 1 ? x - y : k == 2 ? x * y : x / y);
            });
            // Operands are written as whole 128-bit images.
            f.st().fpr[R1] = img(a), f.st().fpr[R2] = img(b);
            f.st().fflags->write(0);
            f.exec(fop(f5[k], Q, R2, R1, rm, RD));
            // The host NaN is compared through canon(), because the simulator answers the
            // canonical NaN.
            ASSERT_TRUE(same(f.st().fpr[RD], canon(want.first))) << isa << " op " << k << " rm " << rm;
            ASSERT_EQ(f.fflags(), want.second) << isa << " op " << k << " rm " << rm;
            ASSERT_EQ(softfloat_exceptionFlags, 0);
          }
        }
        // To and from binary64 and binary32.
        auto wd = under(rm, [&] {
          volatile __float128 x = a;
          return double(x);
        });
        f.st().fpr[R1] = img(a);
        f.st().fflags->write(0);
        f.exec(fop(F_CVT_FF, D, Q, R1, rm, RD));
        // A narrowed NaN is expected as the canonical double NaN.
        EXPECT_EQ(f.get(RD, 64), std::isnan(wd.first) ? 0x7ff8000000000000u : bits_as<uint64_t>(wd.first));
        EXPECT_EQ(f.fflags(), wd.second);
        auto ws = under(rm, [&] {
          volatile __float128 x = a;
          return float(x);
        });
        f.st().fflags->write(0);
        f.exec(fop(F_CVT_FF, S, Q, R1, rm, RD));
        EXPECT_EQ(f.get(RD, 32), std::isnan(ws.first) ? 0x7fc00000u : bits_as<uint32_t>(ws.first));
        EXPECT_EQ(f.fflags(), ws.second);
        // d is taken outside under() and serves only as an operand; widening it to quad is exact,
        // and the expected flags come from the host conversion.
        const double d = double(a);
        auto wq = under(rm, [&] {
          volatile double x = d;
          return __float128(x);
        });
        f.put(R1, bits_as<uint64_t>(d), 64);
        f.st().fflags->write(0);
        f.exec(fop(F_CVT_FF, Q, D, R1, rm, RD));
        EXPECT_TRUE(same(f.st().fpr[RD], canon(wq.first)));
        EXPECT_EQ(f.fflags(), wq.second);
      }
      // From and to integers.
      for (uint64_t v : {uint64_t(0), ALL, uint64_t(0x80000000), uint64_t(0x7fffffffffffffff)}) {
        for (unsigned kind = 0; kind < (f.xlen32() ? 2u : 4u); kind++) {
          // Every 32- and 64-bit integer fits in the 113-bit quad significand, so the reference
          // needs no rounding mode and the flags are not compared.
          const __float128 want = kind == 0   ? __float128(int32_t(v))
                                  : kind == 1 ? __float128(uint32_t(v))
                                  : kind == 2 ? __float128(int64_t(v))
                                              : __float128(v);
          // RV32 registers hold 32 bits, written sign-extended.
          f.x(R1) = f.xlen32() ? sext(v, 32) : v;
          f.exec(fop(F_CVT_FROM_INT, Q, kind, R1, rm, RD));
          EXPECT_TRUE(same(f.st().fpr[RD], img(want))) << kind << " " << v;
        }
      }
      for (double a : {0.5, -0.5, 1.5, 2147483647.5, 2147483648.0, -2147483649.0, 4294967295.0, 1e19, -1.0,
                       std::nan("")}) {
        for (unsigned kind = 0; kind < (f.xlen32() ? 2u : 4u); kind++) {
          // to_int_model answers the ISA's result and flags; the even kinds (w, l) are signed, and
          // the 32-bit kinds are modelled at 32 bits.
          auto [wv, wfl] = to_int_model(a, rm, kind < 2 ? 32 : 64, kind % 2 == 0);
          // A 32-bit result is sign-extended in the register, also for wu.
          if (kind < 2) wv = sext(wv & 0xffffffff, 32);
          // Every double is exact as a quad, so the operand keeps the double's value.
          f.st().fpr[R1] = img(__float128(a));
          f.st().fflags->write(0);
          f.exec(fop(F_CVT_TO_INT, Q, kind, R1, rm, RD));
          EXPECT_EQ(f.x(RD), f.xlen32() ? sext(wv, 32) : wv) << a << " kind " << kind;
          EXPECT_EQ(f.fflags(), wfl) << a << " kind " << kind;
        }
      }
    }
  }
}

TEST(Quad, CasesWorkedFromTheIsa) {
  fp_fixture_t f("rv64imafdqc", true);
  // A boxed double is a negative quiet NaN as a quad.
  f.st().fpr[1] = float128_t{{0x3ff0000000000000, ALL}};
  f.st().fpr[2] = img(1.0Q);
  // fpr[1] holds a double boxed in the low half with v[1] all ones. As a quad the high half is a
  // negative NaN with the quiet bit set, so the add answers the canonical NaN and raises nothing.
  f.exec(fop(F_ADD, Q, 2, 1, RNE, 3));
  EXPECT_TRUE(same(f.st().fpr[3], float128_t{{0, 0x7fff800000000000}}));
  EXPECT_EQ(f.fflags(), 0u);
  // The logged fixture records register writes in reg_write_log; the entry under key (3 << 4) | 1
  // must hold the canonical NaN's high half.
  EXPECT_EQ(f.st().reg_write_log.at((3 << 4) | 1).v[1], 0x7fff800000000000u);
  // Writing an f register sets mstatus.FS to 3 (Dirty).
  EXPECT_EQ(f.fs(), 3u);
  // min/max.
  const float128_t nz{{0, 0x8000000000000000}}, pz{{0, 0}}, snan{{1, 0x7fff000000000000}},
      qnan{{5, 0x7fff800000000000}}, one = img(1.0Q);
  struct mm {
    float128_t a, b;
    unsigned is_max;
    float128_t want;
    uint32_t flags;
  } cases[] = {{nz, pz, 0, nz, 0},           {pz, nz, 0, nz, 0},
               {nz, pz, 1, pz, 0},           {pz, nz, 1, pz, 0},
               {qnan, one, 0, one, 0},       {snan, one, 0, one, FLAG_NV},
               {one, snan, 1, one, FLAG_NV}, {qnan, snan, 1, float128_t{{0, 0x7fff800000000000}}, FLAG_NV}};
  // -0 sorts below +0. One quiet NaN yields the other operand without a flag, and a signalling NaN
  // raises invalid. Two NaNs yield the canonical NaN, not qnan's payload 5.
  for (const auto& c : cases) {
    f.st().fpr[1] = c.a, f.st().fpr[2] = c.b;
    f.st().fflags->write(0);
    f.exec(fop(F_MINMAX, Q, 2, 1, c.is_max, 3));
    EXPECT_TRUE(same(f.st().fpr[3], c.want));
    EXPECT_EQ(f.fflags(), c.flags);
  }
  // Sign injection keeps the payload.
  f.st().fpr[2] = qnan;
  // rm 1 is fsgnjn with both sources in f2. The sign of qnan (0) is inverted, so the high half
  // goes from 0x7fff8... to 0xffff8... and the low payload 5 stays.
  f.exec(fop(F_SGNJ, Q, 2, 2, 1, 3));
  EXPECT_TRUE(same(f.st().fpr[3], float128_t{{5, 0xffff800000000000}}));
  // fcvt.d.q of 1 + 2^-60 rounds, fcvt.q.d of an unboxed register.
  f.st().fflags->write(0);
  f.st().fpr[1] = img(1.0Q + 0x1p-60Q);
  // 2^-60 is far below half an ulp of 1.0 (2^-53), so the value narrows to 1.0 with inexact, and
  // the double result is boxed with ones in v[1].
  f.exec(fop(F_CVT_FF, D, Q, 1, RNE, 3));
  EXPECT_EQ(f.st().fpr[3].v[0], 0x3ff0000000000000u);
  EXPECT_EQ(f.st().fpr[3].v[1], ALL);
  EXPECT_EQ(f.fflags(), FLAG_NX);
  f.st().fflags->write(0);
  f.st().fpr[1] = float128_t{{0x3ff0000000000000, 0}};
  // With v[1] zero the double is not boxed, so the operand reads as the canonical double NaN. It
  // widens to the canonical quad NaN without invalid, because it is quiet.
  f.exec(fop(F_CVT_FF, Q, D, 1, RNE, 3));
  EXPECT_TRUE(same(f.st().fpr[3], float128_t{{0, 0x7fff800000000000}}));
  EXPECT_EQ(f.fflags(), 0u);
  // Integer ends.
  f.st().fpr[1] = img(2147483648.0Q);
  // 2^31 is one above the w range, so it saturates to 0x7fffffff with invalid.
  f.exec(fop(F_CVT_TO_INT, Q, 0, 1, RNE, 5));
  EXPECT_EQ(f.x(5), 0x7fffffffu);
  EXPECT_EQ(f.fflags() & FLAG_NV, FLAG_NV);
  f.st().fpr[1] = img(4294967295.0Q);
  f.exec(fop(F_CVT_TO_INT, Q, 1, 1, RNE, 5));
  // 4294967295 fits wu exactly, and the 32-bit result is sign-extended to all ones.
  EXPECT_EQ(f.x(5), ALL);
  // rm 5 is reserved, so fcvt.q.w traps as illegal even though it never rounds.
  EXPECT_EQ(f.try_exec(fop(F_CVT_FROM_INT, Q, 0, 5, 5, 3))->cause, 2u) << "rm 5";
  // Classify and compares.
  f.st().fpr[1] = snan;
  // rm 1 on F_MV_X is fclass, and bit 8 marks a signalling NaN.
  f.exec(fop(F_MV_X, Q, 0, 1, 1, 5));
  EXPECT_EQ(f.x(5), 0x100u);
  f.st().fpr[1] = nz, f.st().fpr[2] = pz;
  // rm 2 is feq, where -0 equals +0; rm 1 is flt, where -0 is not below +0.
  f.exec(fop(F_CMP, Q, 2, 1, 2, 5));
  EXPECT_EQ(f.x(5), 1u);
  f.exec(fop(F_CMP, Q, 2, 1, 1, 5));
  EXPECT_EQ(f.x(5), 0u);
  // sqrt and the fused forms on exact values.
  f.st().fpr[1] = img(2.25Q);
  f.exec(fop(F_SQRT, Q, 0, 1, RNE, 3));
  EXPECT_TRUE(same(f.st().fpr[3], img(1.5Q)));
  // 3 * 0.5 = 1.5, so with addend 0.25 the four forms give 1.5 + 0.25, 1.5 - 0.25, -1.5 + 0.25 and
  // -1.5 - 0.25, all exact. fop4 takes rs3 (f4), rs2 (f2) and rs1 (f1).
  f.st().fpr[1] = img(3.0Q), f.st().fpr[2] = img(0.5Q), f.st().fpr[4] = img(0.25Q);
  const std::pair<uint32_t, __float128> fma_cases[] = {
      {OP_FMADD, 1.75Q}, {OP_FMSUB, 1.25Q}, {OP_FNMSUB, -1.25Q}, {OP_FNMADD, -1.75Q}};
  for (const auto& [op, want] : fma_cases) {
    f.exec(fop4(op, Q, 4, 2, 1, RNE, 3));
    EXPECT_TRUE(same(f.st().fpr[3], img(want))) << op;
  }
  f.st().fflags->write(0);
  // (1 + e)(1 - e/2) - 1 equals e/2 - e^2/2 exactly. An unfused product would round away the e^2/2
  // term, so matching fmaq shows the product is not rounded first.
  f.st().fpr[1] = img(1.0Q + FLT128_EPSILON), f.st().fpr[2] = img(1.0Q - FLT128_EPSILON / 2),
  f.st().fpr[4] = img(-1.0Q);
  f.exec(fop4(OP_FMADD, Q, 4, 2, 1, RNE, 3));
  EXPECT_TRUE(same(f.st().fpr[3], img(fmaq(1.0Q + FLT128_EPSILON, 1.0Q - FLT128_EPSILON / 2, -1.0Q))));
}

TEST(Quad, LoadsAndStoresOfSixteenBytes) {
  fp_fixture_t f("rv64imafdqc", true);
  f.x(5) = RAM + 0x100;
  f.wr_mem<uint64_t>(RAM + 0x100, 0x1111111122222222);
  f.wr_mem<uint64_t>(RAM + 0x108, 0x3333333344444444);
  // funct3 4 selects the 16-byte access, and the lower address fills v[0].
  f.exec(enc_i(0, 5, 4, 1, 0x07));  // flq f1, 0(x5)
  EXPECT_TRUE(same(f.st().fpr[1], float128_t{{0x1111111122222222, 0x3333333344444444}}));
  // A load into an f register sets FS to 3 (Dirty).
  EXPECT_EQ(f.fs(), 3u);
  // Cleared so the trace holds only the stores of the fsq below.
  f.sim.store_trace.clear();
  f.exec(enc_s(0x20, 1, 5, 4, 0x27));  // fsq f1, 32(x5)
  EXPECT_EQ(f.rd_mem<uint64_t>(RAM + 0x120), 0x1111111122222222u);
  EXPECT_EQ(f.rd_mem<uint64_t>(RAM + 0x128), 0x3333333344444444u);
  ASSERT_EQ(f.sim.store_trace.size(), 2u) << "two 8-byte stores, low half first";
  EXPECT_EQ(f.sim.store_trace[0].addr, RAM + 0x120);
  EXPECT_EQ(f.sim.store_trace[0].data, 0x1111111122222222u);
  EXPECT_EQ(f.sim.store_trace[1].addr, RAM + 0x128);
  // 8- but not 16-aligned: misaligned, nothing changed.
  const float128_t keep = f.st().fpr[2];
  // Offset 8 gives RAM + 0x108, which is 8- but not 16-aligned, so the load traps as misaligned
  // (cause 4) and f2 keeps its value.
  EXPECT_EQ(f.try_exec(enc_i(8, 5, 4, 2, 0x07))->cause, 4u);
  EXPECT_TRUE(same(f.st().fpr[2], keep));
  // Zeroed first, so a partly done store would show.
  f.wr_mem<uint64_t>(RAM + 0x140, 0);
  // RAM + 0x148 is also misaligned for 16 bytes, so the store traps (cause 6) and writes nothing.
  EXPECT_EQ(f.try_exec(enc_s(0x48, 1, 5, 4, 0x27))->cause, 6u);
  EXPECT_EQ(f.rd_mem<uint64_t>(RAM + 0x148), 0u);
  // Without Q everything is illegal, Zfinx or not.
  for (const char* isa : {"rv64imafdc", "rv64ima_zdinx"}) {
    fp_fixture_t n(isa);
    n.x(5) = RAM + 0x100;
    // Both flq and fadd.q are illegal without Q, with f registers or with Zdinx.
    EXPECT_EQ(n.try_exec(enc_i(0, 5, 4, 1, 0x07))->cause, 2u);
    EXPECT_EQ(n.try_exec(fop(F_ADD, Q, 2, 1, RNE, 3))->cause, 2u);
  }
}

}  // namespace
