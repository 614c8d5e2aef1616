// The frame every floating-point instruction shares, worked from the ISA:
// NaN boxing on narrower reads, boxed results, the rounding-mode field and
// frm, the FS permission check and the FS Dirty mark, fflags accumulation,
// the integer-register forms with their sign extension, RV32 register
// pairs, x0, the E register limit, the RV64-only instructions, the
// commit-log entries, and the loads, stores and raw moves.
#include <gtest/gtest.h>

#include "fp_fixture.h"
#include "softfloat.h"

namespace {

constexpr uint32_t ONE_S = 0x3f800000, TWO_S = 0x40000000;
constexpr uint64_t ONE_D = 0x3ff0000000000000;
constexpr reg_t FFLAGS_KEY = (0x001 << 4) | 4;

uint32_t fadd_s(unsigned rd, unsigned rs1, unsigned rs2, unsigned rm = RNE) {
  return fop(F_ADD, S, rs2, rs1, rm, rd);
}
uint32_t fadd_d(unsigned rd, unsigned rs1, unsigned rs2, unsigned rm = RNE) {
  return fop(F_ADD, D, rs2, rs1, rm, rd);
}
uint32_t flw(unsigned rd, unsigned rs1, int imm) { return enc_i(imm, rs1, 2, rd, 0x07); }
uint32_t fsw(unsigned rs2, unsigned rs1, int imm) { return enc_s(imm, rs2, rs1, 2, 0x27); }

TEST(Frame, NarrowOperandsNotBoxedReadAsTheCanonicalNan) {
  fp_fixture_t f("rv64imafdc");
  f.st().fpr[1] = float128_t{{0x00000000'3f800000, ALL}};  // upper low-word bits not ones
  f.st().fpr[2] = float128_t{{0xffffffff'3f800000, 0}};    // high word not ones
  f.st().fpr[3] = float128_t{{0xffffffff'3f800000, ALL}};  // 1.0, properly boxed
  for (unsigned bad : {1u, 2u}) {
    f.exec(fadd_s(4, bad, 3));
    EXPECT_EQ(f.st().fpr[4].v[0], 0xffffffff'7fc00000u);
    EXPECT_EQ(f.st().fpr[4].v[1], ALL);
  }
  EXPECT_EQ(f.fflags(), 0u) << "a quiet NaN raises nothing";
  f.exec(fop(F_MV_X, S, 0, 1, 0, 5));  // fmv.x.w x5, f1: raw bits
  EXPECT_EQ(f.x(5), 0x3f800000u);
  f.st().fpr[1] = float128_t{{0x12345678'bf800000, 0}};
  f.exec(fop(F_MV_X, S, 0, 1, 0, 5));
  EXPECT_EQ(f.x(5), 0xffffffff'bf800000u) << "sign-extended from bit 31";

  // A binary64 read of a boxed single is a NaN; of a bad high word the canonical NaN.
  f.exec(fadd_d(4, 3, 3));
  EXPECT_EQ(f.st().fpr[4].v[0], 0x7ff8000000000000u);
  EXPECT_EQ(f.fflags(), 0u);
  // Classify of an unboxed single is a quiet NaN.
  f.exec(fop(F_MV_X, S, 0, 2, 1, 5));
  EXPECT_EQ(f.x(5), 0x200u);
  // fsgnj.s of an unboxed rs1 and a negative rs2: the canonical NaN's magnitude, negative.
  f.st().fpr[6] = float128_t{{0xffffffff'c0000000, ALL}};
  f.exec(fop(F_SGNJ, S, 6, 1, 0, 7));
  EXPECT_EQ(f.st().fpr[7].v[0], 0xffffffff'ffc00000u);
  // fmax.s of an unboxed rs1 and 2.0 gives 2.0.
  f.st().fpr[6] = float128_t{{0xffffffff'00000000 | TWO_S, ALL}};
  f.exec(fop(F_MINMAX, S, 6, 1, 1, 7));
  EXPECT_EQ(f.st().fpr[7].v[0], 0xffffffff'00000000 | TWO_S);
  // fsgnjn.s f1, f2, f2 negates, fsgnjx.s takes the absolute value.
  f.st().fpr[6] = float128_t{{0xffffffff'c0000000, ALL}};
  f.exec(fop(F_SGNJ, S, 6, 6, 1, 7));
  EXPECT_EQ(f.st().fpr[7].v[0], 0xffffffff'40000000u);
  f.exec(fop(F_SGNJ, S, 6, 6, 2, 7));
  EXPECT_EQ(f.st().fpr[7].v[0], 0xffffffff'40000000u);
  EXPECT_EQ(f.fflags(), 0u);
}

TEST(Frame, RoundingModeFieldAndDynamicMode) {
  fp_fixture_t f("rv64imafdc");
  f.put(1, ONE_S, 32), f.put(2, ONE_S, 32), f.put(3, ONE_S, 32);
  const float128_t before = f.st().fpr[4];
  for (unsigned rm : {5u, 6u}) {
    const uint32_t bits = fadd_s(4, 1, 2, rm);
    auto t = f.try_exec(bits);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->cause, 2u);
    EXPECT_EQ(t->tval, bits);
  }
  for (reg_t frm : {5u, 6u, 7u}) {
    f.st().frm->write(frm);
    EXPECT_EQ(f.try_exec(fop4(OP_FMADD, S, 3, 2, 1, DYN, 4))->cause, 2u) << "frm " << frm;
    // Exact conversions take the step too; the ones without it never look at frm.
    EXPECT_EQ(f.try_exec(fop(F_CVT_FF, D, S, 1, DYN, 4))->cause, 2u);
    EXPECT_FALSE(f.try_exec(fop(F_SGNJ, S, 2, 1, 0, 5)));
    EXPECT_FALSE(f.try_exec(fop(F_CMP, S, 2, 1, 2, 5)));
    EXPECT_FALSE(f.try_exec(fop(F_MINMAX, S, 2, 1, 0, 5)));
  }
  EXPECT_EQ(f.st().fpr[4].v[0], before.v[0]) << "nothing changed";
  EXPECT_EQ(f.fflags(), 0u);
  EXPECT_EQ(f.try_exec(fop(F_CVT_FF, D, S, 1, 5, 4))->cause, 2u) << "fcvt.d.s with rm 5";
  EXPECT_EQ(f.try_exec(fop(F_CVT_FROM_INT, D, 0, 1, 6, 4))->cause, 2u) << "fcvt.d.w with rm 6";

  // The mode reaches the library: 1 + 2^-24 ... rounds up only under RUP.
  f.st().frm->write(RUP);
  f.put(1, ONE_S, 32), f.put(2, 0x33800000, 32);  // 2^-24
  f.exec(fadd_s(4, 1, 2, DYN));
  EXPECT_EQ(f.get(4, 32), 0x3f800001u);
  f.exec(fadd_s(4, 1, 2, RNE));
  EXPECT_EQ(f.get(4, 32), 0x3f800000u);
  EXPECT_EQ(f.fflags(), FLAG_NX);
}

TEST(Frame, PermissionCheckAndDirtyState) {
  fp_fixture_t f("rv64imafdc", true);
  f.put(1, ONE_S, 32), f.put(2, ONE_S, 32);
  f.x(5) = RAM + 0x100;
  f.fs(0);
  const uint32_t insns[] = {fadd_s(3, 1, 2),
                            flw(3, 5, 0),
                            fsw(1, 5, 0),
                            fop(F_MV_X, S, 0, 1, 0, 6),
                            fop(F_MV_F, S, 0, 6, 0, 3),
                            fop(F_MV_X, S, 0, 1, 1, 6),
                            fop(F_CMP, D, 2, 1, 2, 6),
                            enc_i(0, 5, 1, 3, 0x07) /* flh */,
                            enc_i(0, 5, 4, 3, 0x07) /* flq */};
  for (uint32_t bits : insns) {
    auto t = f.try_exec(bits);
    ASSERT_TRUE(t) << std::hex << bits;
    EXPECT_EQ(t->cause, 2u);
  }
  // A store and an x result leave FS; an f result or a raised flag make it Dirty.
  f.fs(1);
  f.exec(fsw(1, 5, 0));
  f.exec(fop(F_CMP, S, 2, 1, 2, 6));
  EXPECT_EQ(f.fs(), 1u);
  EXPECT_EQ(f.st().reg_write_log.count(FFLAGS_KEY), 0u) << "no flag, no fflags write";
  f.put(2, 0x7f800001, 32);  // signalling NaN
  f.exec(fop(F_CMP, S, 2, 1, 2, 6));
  EXPECT_EQ(f.fs(), 3u) << "the fflags write marks FS";
  EXPECT_EQ(f.fflags(), FLAG_NV);
  f.fs(1);
  f.exec(fadd_s(3, 1, 1));
  EXPECT_EQ(f.fs(), 3u);
  EXPECT_EQ(f.st().reg_write_log.at((3 << 4) | 1).v[0], 0xffffffff'40000000u);
  EXPECT_EQ(f.st().reg_write_log.at((3 << 4) | 1).v[1], ALL);

  // Flags only accumulate.
  f.put(2, 0x3eaaaaab, 32);
  f.exec(fop(F_DIV, S, 2, 1, RNE, 3));
  EXPECT_EQ(f.fflags(), FLAG_NV | FLAG_NX);
  f.exec(fop(F_DIV, S, 2, 1, RNE, 3));
  EXPECT_EQ(f.fflags(), FLAG_NV | FLAG_NX);

  // Zfinx: FS Off does not matter.
  fp_fixture_t z("rv64ima_zfinx");
  z.fs(0);
  z.x(6) = ONE_S, z.x(7) = ONE_S;
  z.exec(fadd_s(5, 6, 7));
  EXPECT_EQ(z.x(5), TWO_S);
  // Loads, stores and moves have no integer-register form: F is off.
  EXPECT_EQ(z.try_exec(flw(3, 5, 0))->cause, 2u);
  EXPECT_EQ(z.try_exec(fop(F_MV_X, S, 0, 1, 0, 6))->cause, 2u);
}

TEST(Frame, IntegerRegisterFormSignExtendsAndKeepsX0) {
  for (bool logged : {false, true}) {
    fp_fixture_t f("rv64ima_zfinx", logged);
    f.x(6) = 0xbf800000;  // -1.0, upper bits ignored
    f.x(7) = 0x12345678'00000000;
    f.exec(fadd_s(5, 6, 7));
    EXPECT_EQ(f.x(5), 0xffffffff'bf800000u);
    f.x(6) = 0x7f800000, f.x(7) = 0xff800000;  // inf - inf
    f.exec(fadd_s(5, 6, 7));
    EXPECT_EQ(f.x(5), 0x7fc00000u) << "the canonical NaN has bit 31 clear";
    EXPECT_EQ(f.fflags(), FLAG_NV);
    EXPECT_EQ(f.fs(), 0u) << "Zfinx: fflags writes mark nothing";
    f.st().fflags->write(0);
    f.x(6) = ONE_S, f.x(7) = 0x33000000;  // 1 + 2^-25: inexact
    f.st().reg_write_log.clear();
    f.exec(fadd_s(0, 6, 7));
    EXPECT_EQ(f.x(0), 0u);
    EXPECT_EQ(f.fflags(), FLAG_NX);
    EXPECT_EQ(f.st().reg_write_log.count(0), logged ? 1u : 0u) << "x0 still logged";
  }
}

TEST(Frame, Rv32RegisterPairs) {
  fp_fixture_t f("rv32ima_zdinx", true);
  // 1.5 in x6:x7, 2.25 in x8:x9.
  f.x(6) = 0, f.x(7) = sext(0x3ff80000, 32);
  f.x(8) = 0, f.x(9) = sext(0x40020000, 32);
  f.exec(fadd_d(4, 6, 8));  // 3.75 = 0x400e000000000000
  EXPECT_EQ(f.x(4), 0u);
  EXPECT_EQ(f.x(5), 0x400e0000u);
  EXPECT_EQ(f.st().reg_write_log.count(4 << 4), 1u);
  EXPECT_EQ(f.st().reg_write_log.count(5 << 4), 1u);
  // A negative high word is sign-extended.
  f.x(7) = sext(0xbff80000, 32);
  f.exec(fadd_d(4, 6, 0));  // + 0.0 from the x0 pair, whatever x1 holds
  f.x(1) = 0x12345;
  EXPECT_EQ(f.x(5), 0xffffffff'bff80000u);
  f.exec(fadd_d(4, 6, 0));
  EXPECT_EQ(f.x(5), 0xffffffff'bff80000u);
  // Odd pair registers are illegal; an odd single-result destination is fine.
  EXPECT_EQ(f.try_exec(fadd_d(2, 3, 4))->cause, 2u);
  EXPECT_EQ(f.try_exec(fadd_d(4, 6, 1))->cause, 2u);
  EXPECT_EQ(f.try_exec(fadd_d(3, 6, 8))->cause, 2u);
  EXPECT_EQ(f.try_exec(fop(F_MINMAX, D, 2, 1, 0, 0))->cause, 2u) << "fmin.d x0, x1, x2";
  // feq.d x5, x2, x4: one x result from two source pairs, x2:x3 (both
  // zero since reset: +0.0) against x4:x5 (-1.5 from above).
  ASSERT_EQ(f.x(2), 0u);
  ASSERT_EQ(f.x(3), 0u);
  f.exec(fop(F_CMP, D, 4, 2, 2, 5));
  EXPECT_EQ(f.x(5), 0u) << "+0.0 == -1.5 is false";
  f.x(2) = 0, f.x(3) = sext(0xbff80000, 32);  // -1.5 as well
  f.x(4) = 0, f.x(5) = sext(0xbff80000, 32);
  f.exec(fop(F_CMP, D, 4, 2, 2, 5));
  EXPECT_EQ(f.x(5), 1u) << "-1.5 == -1.5";
  // A pair result to x0 does nothing at all, not even the register checks.
  f.st().reg_write_log.clear();
  f.x(3) = 0x7ff00000, f.x(4) = 1;  // x3 odd: never looked at
  f.exec(fadd_d(0, 3, 5));
  EXPECT_TRUE(f.st().reg_write_log.empty());
  EXPECT_EQ(f.fflags(), 0u);
  // fmin.d to x0 compares (and flags) but writes nothing.
  f.x(6) = 1, f.x(7) = sext(0x7ff00000, 32);  // signalling NaN
  f.exec(fop(F_MINMAX, D, 8, 6, 0, 0));
  EXPECT_EQ(f.fflags(), FLAG_NV);
  EXPECT_TRUE(f.st().reg_write_log.count(0) == 0 && f.st().reg_write_log.count(1 << 4) == 0);
  // fcvt.d.w x2, x9 writes x2 and x3.
  f.x(9) = sext(0xfffffffe, 32);  // -2
  f.exec(fop(F_CVT_FROM_INT, D, 0, 9, RNE, 2));
  EXPECT_EQ(f.x(2), 0u);
  EXPECT_EQ(f.x(3), 0xffffffff'c0000000u);
}

TEST(Frame, ELimitAndRv64OnlyInstructions) {
  fp_fixture_t e("rv32ema_zfinx");
  e.x(6) = ONE_S;
  const auto t = e.try_exec(fadd_s(5, 6, 16));
  ASSERT_TRUE(t);
  EXPECT_EQ(t->cause, 2u);
  EXPECT_EQ(e.fflags(), 0u);
  EXPECT_EQ(e.try_exec(fop(F_CVT_FROM_INT, S, 0, 17, RNE, 5))->cause, 2u) << "integer source x17";
  fp_fixture_t ef("rv32emafdc");
  ef.put(16, ONE_S, 32), ef.put(17, ONE_S, 32);
  ef.exec(fadd_s(18, 16, 17));
  EXPECT_EQ(ef.get(18, 32), TWO_S) << "f registers are not limited";
  EXPECT_EQ(ef.try_exec(fop(F_MV_X, S, 0, 1, 0, 16))->cause, 2u) << "fmv.x.w to x16";
  EXPECT_EQ(ef.try_exec(flw(1, 16, 0))->cause, 2u) << "base x16";

  fp_fixture_t r("rv32imafdc");
  for (uint32_t bits :
       {fop(F_CVT_TO_INT, S, 2, 1, RNE, 5), fop(F_CVT_FROM_INT, S, 3, 5, RNE, 1), fop(F_MV_X, D, 0, 1, 0, 5),
        fop(F_MV_F, D, 0, 5, 0, 1), fop(F_CVT_TO_INT, D, 3, 1, RNE, 5)})
    EXPECT_EQ(r.try_exec(bits)->cause, 2u) << std::hex << bits;
}

// At XLEN 32 the effective address wraps at 32 bits, as for lw: the same
// address reaches the trap and the commit log's memory record.
TEST(Frame, Rv32AddressWrapsLikeTheIntegerLoads) {
  fp_fixture_t f("rv32imafdc", true);
  f.x(5) = 0x7ffffffc;
  auto t = f.try_exec(flw(1, 5, 6));
  ASSERT_TRUE(t);
  EXPECT_EQ(t->cause, 4u);
  auto l = f.try_exec(enc_i(6, 5, 2, 6, 0x03));  // lw x6, 6(x5)
  ASSERT_TRUE(l);
  EXPECT_EQ(l->tval, t->tval);
  f.wr_mem<uint32_t>(RAM + 4, 0x40490fdb);
  f.st().mem_read_log.clear();
  f.exec(flw(1, 5, 8));
  EXPECT_EQ(f.get(1, 32), 0x40490fdbu);
  f.exec(enc_i(8, 5, 2, 6, 0x03));  // lw x6, 8(x5)
  ASSERT_EQ(f.st().mem_read_log.size(), 2u);
  EXPECT_EQ(std::get<0>(f.st().mem_read_log[0]), std::get<0>(f.st().mem_read_log[1]));
  EXPECT_EQ(std::get<0>(f.st().mem_read_log[0]), 0xffffffff80000004u);
}

TEST(Frame, LoadsStoresAndMoves) {
  for (bool logged : {false, true}) {
    fp_fixture_t f("rv64imafdc", logged);
    f.x(5) = RAM + 0x200;
    f.wr_mem<uint64_t>(RAM + 0x1f8, 0x0123456789abcdef);
    f.exec(flw(1, 5, -8));
    EXPECT_EQ(f.st().fpr[1].v[0], 0xffffffff'89abcdefu);
    EXPECT_EQ(f.st().fpr[1].v[1], ALL);
    EXPECT_EQ(f.fs(), 3u);
    f.exec(enc_i(-8, 5, 3, 2, 0x07));  // fld f2, -8(x5)
    EXPECT_EQ(f.st().fpr[2].v[0], 0x0123456789abcdefu);
    EXPECT_EQ(f.try_exec(enc_i(-8, 5, 1, 3, 0x07))->cause, 2u) << "flh needs Zfhmin";
    f.st().fpr[4] = float128_t{{0x1111111122223333, 0}};  // not boxed: stored as it is
    f.fs(1);
    f.exec(fsw(4, 5, 8));
    f.exec(enc_s(16, 4, 5, 3, 0x27));  // fsd f4, 16(x5)
    EXPECT_EQ(f.rd_mem<uint32_t>(RAM + 0x208), 0x22223333u);
    EXPECT_EQ(f.rd_mem<uint64_t>(RAM + 0x210), 0x1111111122223333u);
    EXPECT_EQ(f.fs(), 1u) << "stores mark nothing";
    // A misaligned load traps and writes nothing.
    const float128_t keep = f.st().fpr[1];
    auto t = f.try_exec(flw(1, 5, 2));
    ASSERT_TRUE(t);
    EXPECT_EQ(t->cause, 4u);
    EXPECT_EQ(f.st().fpr[1].v[0], keep.v[0]);
    // Moves.
    f.x(6) = 0xfedcba98'3f800000;
    f.exec(fop(F_MV_F, S, 0, 6, 0, 7));  // fmv.w.x
    EXPECT_EQ(f.st().fpr[7].v[0], 0xffffffff'3f800000u);
    f.exec(fop(F_MV_F, D, 0, 6, 0, 7));  // fmv.d.x
    EXPECT_EQ(f.st().fpr[7].v[0], 0xfedcba98'3f800000u);
    EXPECT_EQ(f.st().fpr[7].v[1], ALL);
    f.exec(fop(F_MV_X, S, 0, 7, 0, 8));  // fmv.x.w of a double: its low word
    EXPECT_EQ(f.x(8), 0x3f800000u);
    f.st().fpr[7] = float128_t{{ONE_D, 0}};
    f.exec(fop(F_MV_X, D, 0, 7, 0, 8));  // fmv.x.d: raw, whatever the high word
    EXPECT_EQ(f.x(8), ONE_D);
  }
}

}  // namespace
