// Half precision against the compiler's _Float16 (each operation exact or
// once rounded in a wider format, then rounded to binary16 under the host
// rounding mode), in the f registers and in the x registers (Zhinx, RV64
// and RV32 with Zdinx pairs for fcvt.d.h/fcvt.h.d); the extension groups
// of Zfh, Zfhmin, Zfbfmin, Zhinx and Zhinxmin; and the two bfloat16
// conversions, worked from the ISA.
#include <gtest/gtest.h>

#include <limits>

#include "fp_fixture.h"
#include "softfloat.h"

namespace {

// Register numbers used by every encoding and by run(): operands go to R1, R2, R3 in that order
// and results are read from RD. All four are even and below 16, so the same numbers serve the
// rv32e builds and the RV32 register pairs.
constexpr unsigned RD = 10, R1 = 12, R2 = 14, R3 = 6;
// H_ONE encodes 1.0 (biased exponent 15, fraction 0); H_SNAN has an all-ones exponent, the quiet
// bit clear and fraction 1, so h_snan(H_SNAN) is true.
constexpr uint16_t H_ONE = 0x3c00, H_SNAN = 0x7c01;

// A NaN compares unequal to itself, so every host NaN, whatever its sign or payload, becomes
// 0x7e00, the encoding the simulator's result is compared against.
uint16_t hb(_Float16 v) { return v != v ? 0x7e00 : bits_as<uint16_t>(v); }
// The mask 0x7e00 covers the exponent and the quiet bit (0x200), so the first test needs an
// all-ones exponent with the quiet bit clear; the fraction test rules out infinity. The sign is
// ignored: 0xfc01 counts, while 0x7e00 and 0x7c00 do not.
bool h_snan(uint16_t b) { return (b & 0x7e00) == 0x7c00 && (b & 0x3ff); }
// The binary16 value as a float, bit by bit (exact; a NaN becomes a quiet
// NaN without touching the host flags): the operand of the host reference.
float h2f(uint16_t b) {
  const unsigned e = (b >> 10) & 31, m = b & 0x3ff;
  float v;
  // Normal: (m | 0x400) * 2^(e - 25) is 1.m * 2^(e - 15), so 0x3c00 (e 15) gives 1024 * 2^-10 = 1.
  // Subnormal: e is taken as 1, so 0x0001 gives 2^-24. There are at most 11 significant bits, so
  // the float is exact.
  if (e == 31)
    v = m ? std::numeric_limits<float>::quiet_NaN() : std::numeric_limits<float>::infinity();
  else
    v = std::ldexp(float(e ? (m | 0x400) : m), int(e ? e : 1) - 25);
  // The sign is applied last, so 0x8000 becomes -0.0f.
  return (b & 0x8000) ? -v : v;
}

// Operand grid: every pair goes through each binary operation, so 18 entries make 324 pairs per
// rounding mode.
const uint16_t kHalves[] = {0x0000, 0x8000, H_ONE,  0xbc00, 0x3e00, 0x7bff, 0x0400, 0x0001, 0x03ff,
                            0x2e66, 0x4200, 0xc100, 0x7c00, 0xfc00, 0x7e00, H_SNAN, 0x5640, 0x8401};

// Runs one instruction and answers its result and the flags it raised. Operands are written in
// order to R1, R2, R3 at width w_in, so at most three may be passed. A w_out of 0 reads RD as a
// plain integer register, for conversions to integers; otherwise RD is read at that width.
std::pair<uint64_t, uint32_t> run(fp_fixture_t& f, uint32_t insn, std::initializer_list<uint64_t> ops,
                                  unsigned w_in, unsigned w_out) {
  const unsigned regs[3] = {R1, R2, R3};
  unsigned i = 0;
  for (uint64_t v : ops) f.put(regs[i++], v, w_in);
  // The accrued flags are cleared first, so the returned flags belong to this instruction alone.
  f.st().fflags->write(0);
  f.exec(insn);
  // The simulator must leave the library's global exception flags clear after each instruction;
  // only fflags carries the result.
  EXPECT_EQ(softfloat_exceptionFlags, 0);
  return {w_out ? f.get(RD, w_out) : f.x(RD), uint32_t(f.fflags())};
}

TEST(Half, ArithmeticMatchesFloat16InEveryModeAndForm) {
  // f registers with Zfh, RV64 x registers with Zhinx, and RV32E x registers with Zhinx.
  for (const char* isa : {"rv64imafdc_zfh", "rv64ima_zhinx", "rv32ema_zhinx"}) {
    for (bool logged : {false, true}) {
      fp_fixture_t f(isa, logged);
      for (unsigned rm : {RNE, RTZ, RDN, RUP}) {
        for (uint16_t a : kHalves) {
          for (uint16_t b : kHalves) {
            // Indexed by k in step with the host expression that the conditional below chooses.
            const uint32_t f5[4] = {F_ADD, F_SUB, F_MUL, F_DIV};
            for (int k = 0; k < 4; k++) {
              // under() runs the lambda with the host rounding mode set to rm and answers the
              // result together with the host flags it raised, read as .first and .second.
              auto want = under(rm, [&] {
                // volatile keeps the arithmetic at run time, under the mode under() set, rather
                // than evaluated at compile time in the default mode.
                volatile float x = h2f(a), y = h2f(b);
                // For multiplication two 11-bit significands give at most 22 bits, so x * y is
                // exact in float and the only rounding is the conversion to _Float16.
                const float r = k == 0 ? x + y : k == 1 ? x - y : k == 2 ? x * y : x / y;
                volatile _Float16 o = _Float16(r);
                return hb(o);
              });
              // fop takes rs2 before rs1: a sits in R1 (rs1) and b in R2 (rs2), so F_SUB computes
              // a - b, as on the host.
              auto got = run(f, fop(f5[k], H, R2, R1, rm, RD), {a, b}, 16, 16);
              ASSERT_EQ(got.first, want.first)
                  << isa << " op " << k << " " << std::hex << a << " " << b << " rm " << rm;
              // h2f makes every NaN quiet, so the host never sees a signalling operand and cannot
              // raise invalid for one; the ISA does, so FLAG_NV is added by hand.
              ASSERT_EQ(got.second, want.second | (h_snan(a) || h_snan(b) ? FLAG_NV : 0))
                  << isa << " op " << k << " " << std::hex << a << " " << b << " rm " << rm;
            }
            // a * b + c exact in binary128, then one rounding.
            for (uint16_t c : {uint16_t(0x0001), uint16_t(0xbc00), uint16_t(0x7bff)}) {
              auto want = under(rm, [&] {
                // For binary16 inputs the product is exact in binary128, and every bit of x * y +
                // z lies between 2^-48 and 2^33, well inside 113 bits, so the sum is exact and the
                // conversion on the next line is the single rounding.
                volatile __float128 x = h2f(a), y = h2f(b), z = h2f(c);
                volatile _Float16 o = _Float16(__float128(x * y + z));
                return hb(o);
              });
              // fop4 takes rs3, rs2, rs1 in that order, so c in R3 is the addend and a, b are the
              // factors.
              auto got = run(f, fop4(OP_FMADD, H, R3, R2, R1, rm, RD), {a, b, c}, 16, 16);
              ASSERT_EQ(got.first, want.first) << isa << " fmadd " << std::hex << a << " " << b << " " << c;
              ASSERT_EQ(got.second, want.second | (h_snan(a) || h_snan(b) || h_snan(c) ? FLAG_NV : 0))
                  << isa << " fmadd " << std::hex << a << " " << b << " " << c;
            }
          }
          auto want = under(rm, [&] {
            volatile float x = h2f(a);
            // sqrt of a float is correctly rounded; the result is then rounded once more, to
            // binary16.
            volatile _Float16 o = _Float16(std::sqrt(float(x)));
            return hb(o);
          });
          // sqrt has no second operand, so its rs2 field is 0.
          auto got = run(f, fop(F_SQRT, H, 0, R1, rm, RD), {a}, 16, 16);
          ASSERT_EQ(got.first, want.first) << isa << " sqrt " << std::hex << a;
          ASSERT_EQ(got.second, want.second | (h_snan(a) ? FLAG_NV : 0)) << isa << " sqrt " << std::hex << a;
          // Between formats: fcvt.s.h and fcvt.h.s.
          // fcvt.s.h is exact: the value, invalid only for a signalling NaN.
          auto gs = run(f, fop(F_CVT_FF, S, H, R1, rm, RD), {a}, 16, 32);
          // Any NaN, signalling or quiet and of either sign, has a magnitude above 0x7c00 and
          // converts to the canonical single NaN 0x7fc00000; every other value widens exactly.
          EXPECT_EQ(gs.first, (a & 0x7fff) > 0x7c00 ? 0x7fc00000u : bits_as<uint32_t>(h2f(a)))
              << std::hex << a;
          EXPECT_EQ(gs.second, h_snan(a) ? FLAG_NV : 0u);
          // To integers by the ISA model.
          for (unsigned kind = 0; kind < (f.xlen32() ? 2u : 4u); kind++) {
            // kind 0 to 3 selects w, wu, l and lu; the even kinds are signed, and the 32-bit kinds
            // are modelled at 32 bits. RV32 runs only kinds 0 and 1.
            auto [wv, wfl] = to_int_model(h2f(a), rm, kind < 2 ? 32 : 64, kind % 2 == 0);
            // A 32-bit result is sign-extended in the register, also for the unsigned kind:
            // 0xffffffff becomes all ones.
            if (kind < 2) wv = sext(wv & 0xffffffff, 32);
            auto gi = run(f, fop(F_CVT_TO_INT, H, kind, R1, rm, RD), {a}, 16, 0);
            // On RV32 the register holds 32 bits, which are read back sign-extended.
            EXPECT_EQ(gi.first, f.xlen32() ? sext(wv, 32) : wv) << std::hex << a << " kind " << kind;
            EXPECT_EQ(gi.second, wfl) << std::hex << a << " kind " << kind;
          }
        }
        // Single operands for fcvt.h.s. They reach the host bit for bit, so a signalling input
        // meets the host conversion unchanged and no invalid flag is added by hand.
        for (uint32_t s : {0x3f800000u, 0x477fe000u, 0x477ff000u, 0x33800000u, 0x33000001u, 0xc7800000u,
                           0x387fc000u, 0x7f800001u, 0x7fc00000u}) {
          auto want = under(rm, [&] {
            volatile float x = bits_as<float>(s);
            volatile _Float16 o = _Float16(float(x));
            return hb(o);
          });
          auto got = run(f, fop(F_CVT_FF, H, S, R1, rm, RD), {s}, 32, 16);
          EXPECT_EQ(got.first, want.first) << "fcvt.h.s " << std::hex << s;
          EXPECT_EQ(got.second, want.second) << "fcvt.h.s " << std::hex << s;
        }
        // Integers for fcvt.h.w/wu/l/lu. 65520 lies halfway between the largest finite half,
        // 65504, and the next step, 65536, so it rounds to infinity under RNE and to 65504 under
        // RTZ. 65519 lies below the halfway point, and 2049 needs 12 significant bits, one more
        // than binary16 holds.
        for (uint64_t v : {uint64_t(0), uint64_t(65520), uint64_t(65519), uint64_t(2049), ALL,
                           uint64_t(0x80000000), uint64_t(0xffffffff), uint64_t(0x7fffffffffffffff)}) {
          for (unsigned kind = 0; kind < (f.xlen32() ? 2u : 4u); kind++) {
            auto want = under(rm, [&] {
              volatile uint64_t t = v;
              // kind picks the source width and signedness: int32_t, uint32_t, int64_t or
              // uint64_t.
              volatile _Float16 o = kind == 0   ? _Float16(int32_t(t))
                                    : kind == 1 ? _Float16(uint32_t(t))
                                    : kind == 2 ? _Float16(int64_t(t))
                                                : _Float16(uint64_t(t));
              return hb(o);
            });
            // The operand is an integer register, so it is written directly rather than through
            // run(); on RV32 it holds the low 32 bits, sign-extended.
            f.x(R1) = f.xlen32() ? sext(v, 32) : v;
            f.st().fflags->write(0);
            f.exec(fop(F_CVT_FROM_INT, H, kind, R1, rm, RD));
            EXPECT_EQ(f.get(RD, 16), want.first) << "fcvt.h from int " << kind << " " << v << " rm " << rm;
            EXPECT_EQ(f.fflags(), want.second) << "fcvt.h from int " << kind << " " << v << " rm " << rm;
          }
        }
      }
    }
  }
}

TEST(Half, FrameCasesWorkedFromTheIsa) {
  fp_fixture_t f("rv64imafdc_zfh");
  // A boxed single is not a boxed half.
  f.st().fpr[1] = float128_t{{0xffffffff'3f800000, ALL}};
  f.put(2, H_ONE, 16);
  // fpr[1] holds a single boxed with ones above bit 31, but its bits 31:16 are not all ones, so as
  // a half it is not boxed and reads as the canonical NaN. The add then answers 0x7e00 boxed with
  // ones and raises nothing, because that NaN is quiet.
  f.exec(fop(F_ADD, H, 2, 1, RNE, 3));
  EXPECT_EQ(f.st().fpr[3].v[0], 0xffffffffffff7e00u);
  EXPECT_EQ(f.st().fpr[3].v[1], ALL);
  EXPECT_EQ(f.fflags(), 0u);
  // fmv.x.h reads bits 15:0 without a box check; the low half of 0x3f800000 is 0, so x5 is 0.
  f.exec(fop(F_MV_X, H, 0, 1, 0, 5));
  EXPECT_EQ(f.x(5), 0u) << "fmv.x.h: bits 15:0, sign-extended";
  for (reg_t v : {reg_t(0x12345678'00001234), reg_t(0x8001)}) {
    f.x(6) = v;
    // fmv.h.x keeps bits 15:0 of x6 and fills the rest with ones. Reading back sign-extends bit
    // 15, so 0x8001 returns as 0xffffffffffff8001 and 0x1234 returns as 0x1234.
    f.exec(fop(F_MV_F, H, 0, 6, 0, 7));
    EXPECT_EQ(f.st().fpr[7].v[0], 0xffffffffffff0000 | (v & 0xffff));
    f.exec(fop(F_MV_X, H, 0, 7, 0, 8));
    EXPECT_EQ(f.x(8), sext(v & 0xffff, 16));
  }
  // fmin.h/fmax.h.
  struct mm {
    uint16_t a, b;
    // Carried in the rm field: 1 selects fmax and 0 selects fmin.
    unsigned is_max;
    uint16_t want;
    uint32_t flags;
  } cases[] = {{0x8000, 0x0000, 0, 0x8000, 0},      {0x0000, 0x8000, 0, 0x8000, 0},
               {0x8000, 0x0000, 1, 0x0000, 0},      {0x0000, 0x8000, 1, 0x0000, 0},
               {0x7e00, H_ONE, 1, H_ONE, 0},        {H_SNAN, H_ONE, 1, H_ONE, FLAG_NV},
               {0x7e00, H_SNAN, 0, 0x7e00, FLAG_NV}};
  // -0 sorts below +0. A quiet NaN yields the other operand without a flag, and a signalling NaN
  // yields it with invalid. When both operands are NaNs the answer is the canonical 0x7e00.
  for (const auto& c : cases) {
    auto got = run(f, fop(F_MINMAX, H, R2, R1, c.is_max, RD), {c.a, c.b}, 16, 16);
    EXPECT_EQ(got.first, c.want) << std::hex << c.a << " " << c.b;
    EXPECT_EQ(got.second, c.flags);
  }
  // Conversions to integers at the ends.
  EXPECT_EQ(run(f, fop(F_CVT_TO_INT, H, 0, R1, RNE, RD), {0x7c00}, 16, 0),
            std::make_pair(reg_t(0x7fffffff), FLAG_NV));
  // +infinity to w saturates to 0x7fffffff, and -1 to wu gives 0; both raise invalid.
  EXPECT_EQ(run(f, fop(F_CVT_TO_INT, H, 1, R1, RNE, RD), {0xbc00}, 16, 0), std::make_pair(reg_t(0), FLAG_NV));
  // 0x7bff is 65504, which fits wu exactly, so no flag is raised.
  EXPECT_EQ(run(f, fop(F_CVT_TO_INT, H, 1, R1, RNE, RD), {0x7bff}, 16, 0), std::make_pair(reg_t(0xffe0), 0u));
  // 0xc000 is -2, so w answers -2, which is all ones minus one.
  EXPECT_EQ(run(f, fop(F_CVT_TO_INT, H, 0, R1, RNE, RD), {0xc000}, 16, 0).first, ALL - 1);
  // 65520 is halfway between 65504 and 65536. RNE ties to the even significand and overflows to
  // infinity with overflow and inexact, while RTZ stays at 65504 (0x7bff) with inexact only.
  f.x(R1) = 65520;
  f.st().fflags->write(0);
  f.exec(fop(F_CVT_FROM_INT, H, 0, R1, RNE, RD));
  EXPECT_EQ(f.get(RD, 16), 0x7c00u);
  EXPECT_EQ(f.fflags(), FLAG_OF | FLAG_NX);
  f.st().fflags->write(0);
  f.exec(fop(F_CVT_FROM_INT, H, 0, R1, RTZ, RD));
  EXPECT_EQ(f.get(RD, 16), 0x7bffu);
  EXPECT_EQ(f.fflags(), FLAG_NX);
  // Exact conversions still check rm.
  EXPECT_EQ(f.try_exec(fop(F_CVT_FF, S, H, R1, 5, RD))->cause, 2u);
  EXPECT_EQ(f.try_exec(fop(F_CVT_FF, D, H, R1, 5, RD))->cause, 2u);
  // fcvt.d.h, fcvt.h.d, fcvt.q.h, fcvt.h.q.
  EXPECT_EQ(run(f, fop(F_CVT_FF, D, H, R1, RNE, RD), {0x3e00}, 16, 64).first, 0x3ff8000000000000u);
  EXPECT_EQ(run(f, fop(F_CVT_FF, H, D, R1, RNE, RD), {0x3ff8000000000000}, 64, 16).first, 0x3e00u);
  fp_fixture_t q("rv64imafdqc_zfh");
  q.put(R1, 0x3e00, 16);
  q.exec(fop(F_CVT_FF, Q, H, R1, RNE, RD));
  // v[1] is the high half of the quad image, holding the sign, the exponent 0x3fff and the top of
  // the fraction; 1.5 leaves v[0] at 0.
  EXPECT_EQ(q.st().fpr[RD].v[1], 0x3fff800000000000u);
  EXPECT_EQ(q.st().fpr[RD].v[0], 0u);
  q.st().fpr[R1] = float128_t{{1, 0x3fff000000000000}};  // 1 + 2^-112
  q.exec(fop(F_CVT_FF, H, Q, R1, RUP, RD));
  // RUP takes 1 + 2^-112 to the next half above 1, which is 1 + 2^-10 (0x3c01), with inexact.
  EXPECT_EQ(q.get(RD, 16), 0x3c01u);
  EXPECT_EQ(q.fflags(), FLAG_NX);
  // A misaligned flh traps and leaves f[rd].
  f.x(5) = RAM + 0x101;
  // x5 at RAM + 0x101 is odd, so flh traps as a misaligned load (cause 4) and f9 is not written.
  const reg_t before = f.st().fpr[9].v[0];
  EXPECT_EQ(f.try_exec(enc_i(0, 5, 1, 9, 0x07))->cause, 4u);
  EXPECT_EQ(f.st().fpr[9].v[0], before);
  f.x(5) = RAM + 0x100;
  f.wr_mem<uint16_t>(RAM + 0x100, 0xabcd);
  f.exec(enc_i(0, 5, 1, 9, 0x07));
  // A loaded half is boxed with ones above bit 15.
  EXPECT_EQ(f.st().fpr[9].v[0], 0xffffffffffffabcdu);
  f.st().fpr[9].v[0] = 0x1234;
  // fsh with offset 2 writes bits 15:0 of f9 to RAM + 0x102. f9 was set to 0x1234 without a box,
  // and the store still takes the low bits as they are.
  f.exec(enc_s(2, 9, 5, 1, 0x27));
  EXPECT_EQ(f.rd_mem<uint16_t>(RAM + 0x102), 0x1234u);
}

// Which instructions each of the half-precision extensions admits.
TEST(Half, ExtensionGroups) {
  // Encodings whose legality differs between the extension groups; the registers are fixed, so
  // only the ISA string decides.
  const uint32_t fadd_h = fop(F_ADD, H, 2, 1, RNE, 3), feq_h = fop(F_CMP, H, 2, 1, 2, 5),
                 fcvt_w_h = fop(F_CVT_TO_INT, H, 0, 1, RNE, 5), fcvt_s_h = fop(F_CVT_FF, S, H, 1, RNE, 3),
                 fcvt_h_s = fop(F_CVT_FF, H, S, 1, RNE, 3), fcvt_d_h = fop(F_CVT_FF, D, H, 1, RNE, 4),
                 fcvt_q_h = fop(F_CVT_FF, Q, H, 1, RNE, 4), flh = enc_i(0, 5, 1, 3, 0x07),
                 fsh = enc_s(0, 3, 5, 1, 0x27), fmv_x_h = fop(F_MV_X, H, 0, 1, 0, 5),
                 fmv_h_x = fop(F_MV_F, H, 0, 5, 0, 3);
  // Each row lists the instructions that must execute and those that must trap as illegal under
  // its ISA string.
  struct row {
    const char* isa;
    std::vector<uint32_t> legal, illegal;
  } rows[] = {
      {"rv64imaf_zfhmin",
       {flh, fsh, fmv_x_h, fmv_h_x, fcvt_s_h, fcvt_h_s},
       {fadd_h, feq_h, fcvt_w_h, fcvt_d_h, fcvt_q_h}},
      {"rv64imafd_zfhmin", {fcvt_d_h}, {fcvt_q_h}},
      {"rv64imafdq_zfhmin", {fcvt_q_h}, {fadd_h}},
      {"rv64imaf_zfbfmin", {flh, fsh, fmv_x_h, fmv_h_x}, {fcvt_s_h, fadd_h}},
      {"rv64ima_zhinx", {fadd_h, feq_h, fcvt_w_h, fcvt_s_h}, {flh, fmv_x_h, fcvt_q_h}},
      {"rv64ima_zhinxmin", {fcvt_s_h, fcvt_h_s}, {fadd_h, flh, fcvt_d_h}},
      {"rv64ima_zhinxmin_zdinx", {fcvt_d_h}, {fadd_h}},
  };
  for (const auto& r : rows) {
    fp_fixture_t f(r.isa);
    // x5 points into RAM, so flh and fsh have an aligned address and illegal instruction is their
    // only possible trap.
    f.x(5) = RAM + 0x40;
    // try_exec answers a trap record or nothing; nothing means the instruction ran.
    for (uint32_t b : r.legal) EXPECT_FALSE(f.try_exec(b)) << r.isa << " " << std::hex << b;
    for (uint32_t b : r.illegal) {
      auto t = f.try_exec(b);
      // ASSERT rather than EXPECT, because t is dereferenced on the next line.
      ASSERT_TRUE(t) << r.isa << " " << std::hex << b;
      EXPECT_EQ(t->cause, 2u);
    }
  }
}

TEST(Half, IntegerRegisterForms) {
  fp_fixture_t f("rv64ima_zhinx");
  // Under Zhinx the operands come from the low 16 bits of x registers with no box check, so the
  // upper bits of x6 are ignored and 1 + 1 = 2 (0x4000).
  f.x(6) = 0xffff0000'00003c00, f.x(7) = 0x3c00;
  f.exec(fop(F_ADD, H, 7, 6, RNE, 5));
  EXPECT_EQ(f.x(5), 0x4000u);
  f.x(7) = 0xc000;  // 1 - 2 = -1
  f.exec(fop(F_ADD, H, 7, 6, RNE, 5));
  // The half result is sign-extended from bit 15: -1 is 0xbc00, so x5 holds 0xffffffffffffbc00.
  EXPECT_EQ(f.x(5), 0xffffffffffffbc00u);
  // fsgnj.h uses the low 16 bits as they are.
  f.x(6) = 0x7e01;
  f.x(7) = 0x8000;
  // rm 0 is fsgnj. It takes the magnitude of 0x7e01 with the sign of 0x8000, giving 0xfe01; the
  // NaN is not replaced by the canonical one.
  f.exec(fop(F_SGNJ, H, 7, 6, 0, 5));
  EXPECT_EQ(f.x(5), 0xfffffffffffffe01u);

  fp_fixture_t p("rv32ima_zhinxmin_zdinx");
  p.x(4) = sext(H_SNAN, 32);
  // On RV32 with Zdinx a double occupies an even-odd register pair, so destination 3 is illegal.
  EXPECT_EQ(p.try_exec(fop(F_CVT_FF, D, H, 4, RNE, 3))->cause, 2u) << "odd destination pair";
  p.exec(fop(F_CVT_FF, D, H, 4, RNE, 0));
  EXPECT_EQ(p.fflags(), 0u) << "a pair result to x0 does nothing, not even the signalling NaN";
  p.x(4) = 0x55;
  // The source pair x0 reads as +0.0, which narrows to half 0.
  p.exec(fop(F_CVT_FF, H, D, 0, RNE, 4));
  EXPECT_EQ(p.x(4), 0u) << "the x0 pair is +0.0";
  // The pair keeps the low word in x6 and the high word in x7. 0xbff80000_00000000 is -1.5, which
  // narrows to 0xbe00 and is read back sign-extended.
  p.x(6) = 0, p.x(7) = sext(0xbff80000, 32);  // -1.5
  p.exec(fop(F_CVT_FF, H, D, 6, RNE, 4));
  EXPECT_EQ(p.x(4), 0xffffffffffffbe00u);
  p.x(5) = 0xbe00;
  // Widening -1.5 writes the low word to x8 and the high word, sign-extended, to x9.
  p.exec(fop(F_CVT_FF, D, H, 5, RNE, 8));
  EXPECT_EQ(p.x(8), 0u);
  EXPECT_EQ(p.x(9), 0xffffffff'bff80000u);
}

// fcvt.bf16.s and fcvt.s.bf16.
TEST(Bfloat16, ConversionsWorkedFromTheIsa) {
  // Each case runs in a fast and in a logged fixture.
  for (bool logged : {false, true}) {
    fp_fixture_t f("rv64imaf_zfbfmin", logged);
    // to_bf narrows a single to bfloat16 and from_bf widens a bfloat16 to a single; both are built
    // with RNE in the rm field.
    const uint32_t to_bf = fop(F_CVT_FF, H, 8, R1, RNE, RD), from_bf = fop(F_CVT_FF, S, 6, R1, RNE, RD);
    struct c {
      uint32_t in;
      unsigned rm;
      uint16_t out;
      uint32_t flags;
    } cases[] = {{0x3f800000, RNE, 0x3f80, 0},
                 {0x3f808000, RNE, 0x3f80, FLAG_NX},  // tie to even
                 {0x3f818000, RNE, 0x3f82, FLAG_NX},
                 {0x3f808000, RUP, 0x3f81, FLAG_NX},
                 {0x7f7fffff, RNE, 0x7f80, FLAG_OF | FLAG_NX},
                 {0x7f7fffff, RTZ, 0x7f7f, FLAG_NX},
                 {0x7f800001, RNE, 0x7fc0, FLAG_NV},
                 {0xffc00000, RNE, 0x7fc0, 0},
                 {0x80000000, RNE, 0x8000, 0},
                 {0xff800000, RNE, 0xff80, 0},
                 {0x00000001, RNE, 0x0000, FLAG_UF | FLAG_NX}};
    // bfloat16 is the top 16 bits of a single with the same exponent range, so narrowing rounds
    // away the low 16 bits. 0x3f808000 is a tie that RNE sends to the even 0x3f80 and RUP sends up
    // to 0x3f81, while 0x3f818000 ties up to 0x3f82. The largest finite single overflows to
    // infinity under RNE but stays at 0x7f7f under RTZ, and the smallest subnormal rounds to 0
    // with underflow.
    for (const auto& k : cases) {
      // Bits 14:12 hold rm; they are cleared and replaced with the case's mode.
      auto got = run(f, (to_bf & ~(7u << 12)) | (k.rm << 12), {k.in}, 32, 16);
      EXPECT_EQ(got.first, k.out) << std::hex << k.in;
      EXPECT_EQ(got.second, k.flags) << std::hex << k.in;
    }
    // Widening appends 16 zero bits, so every bfloat16, subnormals included, converts exactly and
    // without flags, while a signalling NaN becomes the canonical single NaN with invalid.
    EXPECT_EQ(run(f, from_bf, {0x0001}, 16, 32), std::make_pair(uint64_t(0x00010000), 0u));
    EXPECT_EQ(run(f, from_bf, {0xff80}, 16, 32), std::make_pair(uint64_t(0xff800000), 0u));
    EXPECT_EQ(run(f, from_bf, {0x7f81}, 16, 32), std::make_pair(uint64_t(0x7fc00000), FLAG_NV));
    EXPECT_EQ(run(f, from_bf, {0x3f81}, 16, 32).first, 0x3f810000u);
    // Bits 31:16 of this register are not all ones, so as a bfloat16 operand it is not boxed and
    // reads as the canonical NaN, raising nothing.
    f.st().fpr[R1] = float128_t{{0xffffffff'3f800000, ALL}};  // a boxed single
    f.st().fflags->write(0);
    f.exec(from_bf);
    EXPECT_EQ(f.get(RD, 32), 0x7fc00000u);
    EXPECT_EQ(f.fflags(), 0u);
    // rm 5 is reserved, so the widening traps as illegal although it never rounds.
    EXPECT_EQ(f.try_exec((from_bf & ~(7u << 12)) | (5u << 12))->cause, 2u) << "rm 5";
  }
  fp_fixture_t nf("rv64imafdc");
  // The same encoding without Zfbfmin is illegal.
  EXPECT_EQ(nf.try_exec(fop(F_CVT_FF, H, 8, 1, RNE, 2))->cause, 2u) << "F without Zfbfmin";
}

}  // namespace
