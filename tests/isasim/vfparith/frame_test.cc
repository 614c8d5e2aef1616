// The vector floating-point frame and its families, case by case: the
// order of the checks (shape, FS, the width enable, vill, the reserved
// rounding modes after the configuration entry), the NaN-box rule of the
// scalar, the flag accrual of the active elements only, merge and splat,
// the fused multiply-add sign rules, and the compares' shape rules and
// mask bits, worked by hand from the ISA.
#include <gtest/gtest.h>

#include "vfp_fixture.h"

namespace {

// funct6 values handed to enc_v. Under F_UNARY the vs1 field selects the operation: 0x00 is the
// square root and 0x10 the class in the tests below.
constexpr uint32_t F_VFADD = 0x00, F_VFMIN = 0x04, F_VFMAX = 0x06, F_VFSGNJ = 0x08, F_VFSGNJN = 0x09,
                   F_VFSGNJX = 0x0a, F_VFMERGE = 0x17, F_VFDIV = 0x20, F_VFMUL = 0x24, F_VFMADD = 0x28,
                   F_VFMACC = 0x2c, F_VFNMACC = 0x2d, F_VFMSAC = 0x2e, F_UNARY = 0x13, F_VMFEQ = 0x18,
                   F_VMFLE = 0x19, F_VMFLT = 0x1b, F_VMFGT = 0x1d;
// Standard binary32 patterns. SNAN32 has the quiet bit clear and a nonzero fraction, and QNAN32 is
// the canonical NaN that invalid operations produce.
constexpr uint32_t ONE32 = 0x3f800000, TWO32 = 0x40000000, INF32 = 0x7f800000, QNAN32 = 0x7fc00000,
                   SNAN32 = 0x7f800001, NZERO32 = 0x80000000, MAX32 = 0x7f7fffff;

// Reorders the arguments into enc_v's order (f6, vm, vs2, vs1, funct3, vd). vm true is the
// unmasked form, and passing false makes the instruction read v0 as its mask.
uint32_t vv(uint32_t f6, unsigned vd, unsigned vs2, unsigned vs1, bool vm = true) {
  return enc_v(f6, vm, vs2, vs1, OPFVV, vd);
}
// Same as vv, but rs1 numbers an f register, so it needs no alignment to LMUL.
uint32_t vf(uint32_t f6, unsigned vd, unsigned vs2, unsigned rs1, bool vm = true) {
  return enc_v(f6, vm, vs2, rs1, OPFVF, vd);
}

// A hart at SEW 32, LMUL 1, vl 4, FS Initial, fflags 0.
struct sew32_t : vfp_fixture_t {
  // FS is set after the fflags write, so every test starts from FS Initial whatever that write did
  // to FS.
  explicit sew32_t(const char* isa = "rv64gcv_zvfh", bool logged = false) : vfp_fixture_t(isa, logged) {
    vconfig(32, 0, 4);
    fflags(0);
    fs(1);
  }
  // Writes the listed values into elements 0, 1, … of group r and leaves later elements untouched.
  // For example, fill(2, {SNAN32}) changes only element 0.
  void fill(unsigned r, std::initializer_list<uint64_t> v, unsigned sew = 32) {
    reg_t i = 0;
    for (uint64_t e : v) put(r, i++, sew, e);
  }
};

// ---- the checks and their order ------------------------------------------------------------
TEST(vfp_frame, reserved_rounding_modes_trap_after_the_configuration_entry) {
  // Frm values 5 to 7 are reserved. Each encoding below must trap on them, including the class
  // (unary 0x10) and the splat (vfmerge with vm set), which do no rounding.
  for (reg_t rm : {5, 6, 7}) {
    for (uint32_t bits : {vv(F_VFADD, 1, 2, 3), vf(F_VMFEQ, 1, 2, 3), enc_v(F_VFMERGE, true, 0, 1, OPFVF, 4),
                          enc_v(F_UNARY, true, 2, 0x10, OPFVV, 1)}) {
      // A fresh logged fixture per case keeps one case's VS, FS and marker state out of the next.
      sew32_t f("rv64gcv_zvfh", true);
      f.fill(2, {ONE32, MAX32, 0, 0});
      f.fill(3, {ONE32, MAX32, 0, 0});
      f.frm(rm);
      f.fs(1);
      f.vs(1);
      // A snapshot taken before the run, so the test can prove that the trapping instruction wrote
      // no register.
      const auto before = f.regfile();
      const auto trap = f.run(bits);
      ASSERT_TRUE(trap) << rm;
      EXPECT_EQ(trap->cause, CAUSE_ILLEGAL);
      EXPECT_EQ(trap->tval, bits);
      EXPECT_EQ(f.vs(), 3u) << "VS Dirty before the rounding-mode test";
      EXPECT_TRUE(f.marker_logged());
      // Nothing else changed: no element written, no flag raised, and FS still Initial.
      EXPECT_EQ(f.regfile(), before);
      EXPECT_EQ(f.fflags(), 0u);
      EXPECT_EQ(f.fs(), 1u);
    }
  }
}

TEST(vfp_frame, widths_without_vector_floating_point_trap_before_vs_is_touched) {
  {
    vfp_fixture_t f("rv64gcv_zvfh", true);
    f.vconfig(8, 0, 4);
    // SEW 8 has no floating-point format, so the instruction traps at the width check. VS staying
    // at 1 and the missing marker show that the trap came before the configuration entry.
    f.config(vtype_of(0, 0), 4);  // SEW 8
    f.vs(1);
    const uint32_t bits = vv(F_VFADD, 1, 2, 3);
    ASSERT_TRUE(f.run(bits));
    EXPECT_EQ(f.vs(), 1u);
    EXPECT_FALSE(f.marker_logged());
  }
  {
    // Zvfhmin alone: binary16 elements are not arithmetic operands.
    vfp_fixture_t f("rv64gcv_zvfhmin", true);
    // Binary16 elements with Zvfhmin alone must trap for both an arithmetic op and a compare,
    // before VS moves.
    f.vconfig(16, 0, 4);
    f.vs(1);
    ASSERT_TRUE(f.run(vv(F_VFADD, 1, 2, 3)));
    ASSERT_TRUE(f.run(vf(F_VMFLT, 1, 2, 3)));
    EXPECT_EQ(f.vs(), 1u);
  }
  {
    // Zve64f: binary32 but no binary64 vector floating point.
    vfp_fixture_t f("rv64imafc_zve64f_zvl128b");
    f.vconfig(32, 0, 2);
    EXPECT_FALSE(f.run(vv(F_VFADD, 1, 2, 3)));
    // The same add that ran at SEW 32 traps once SEW is 64.
    f.vconfig(64, 0, 2);
    EXPECT_TRUE(f.run(vv(F_VFADD, 1, 2, 3)));
  }
}

TEST(vfp_frame, fs_off_traps_even_with_vl_0_and_leaves_vs_alone) {
  sew32_t f("rv64gcv_zvfh", true);
  f.vconfig(32, 0, 0);
  f.fs(0);
  f.vs(1);
  // Clearing the log lets the empty check below prove the trap wrote nothing, even though vl 0
  // would have written no element anyway.
  f.st().reg_write_log.clear();
  const auto trap = f.run(vv(F_VFADD, 1, 2, 3));
  ASSERT_TRUE(trap);
  EXPECT_EQ(trap->cause, CAUSE_ILLEGAL);
  EXPECT_EQ(f.vs(), 1u);
  EXPECT_TRUE(f.st().reg_write_log.empty());
}

TEST(vfp_frame, shape_checks_come_first) {
  sew32_t f;
  f.vs(1);
  // masked form writing v0
  EXPECT_TRUE(f.run(vv(F_VFADD, 0, 2, 3, false)));
  // vfmerge.vfm is always masked: vd = v0 is illegal
  EXPECT_TRUE(f.run(enc_v(F_VFMERGE, false, 2, 1, OPFVF, 0)));
  // LMUL 2: odd register numbers
  f.vconfig(32, 1, 4);
  f.vs(1);
  // Each of vd, vs2 and vs1 is odd in turn. With LMUL 2, any misaligned group number traps.
  EXPECT_TRUE(f.run(vv(F_VFADD, 3, 2, 4)));
  EXPECT_TRUE(f.run(vv(F_VFADD, 2, 3, 4)));
  EXPECT_TRUE(f.run(vv(F_VFADD, 2, 4, 5)));
  // The vf form runs, so the earlier traps came from the vector operands only.
  EXPECT_TRUE(f.run(vf(F_VFADD, 2, 4, 5)) == std::nullopt) << "the f register number is not aligned";
  // The successful vf add leaves VS Dirty.
  EXPECT_EQ(f.vs(), 3u);
  // LMUL 1/2: no alignment
  f.vconfig(32, 7, 2);
  EXPECT_FALSE(f.run(vv(F_VFADD, 3, 5, 7)));
}

TEST(vfp_frame, a_nonzero_vstart_traps_before_vs_is_touched) {
  // The nonzero-vstart rule covers an arithmetic op, a compare and the splat alike.
  for (uint32_t bits : {vv(F_VFADD, 1, 2, 3), vf(F_VMFLE, 1, 2, 3), enc_v(F_VFMERGE, true, 0, 1, OPFVF, 4)}) {
    sew32_t f;
    f.vu().vstart->write(2);
    f.vs(1);
    const auto before = f.regfile();
    ASSERT_TRUE(f.run(bits));
    EXPECT_EQ(f.vs(), 1u);
    // The trap leaves vstart as written, rather than clearing it as a completed instruction would.
    EXPECT_EQ(f.vu().vstart->read(), 2u);
    EXPECT_EQ(f.regfile(), before);
  }
}

TEST(vfp_frame, vl_0_writes_nothing_and_keeps_fs) {
  sew32_t f;
  f.vconfig(32, 0, 0);
  // The signalling NaN sits in element 0 and is never read at vl 0, so no invalid flag is
  // expected.
  f.fill(2, {SNAN32});
  f.fs(1);
  f.vs(1);
  const auto before = f.regfile();
  ASSERT_FALSE(f.run(vv(F_VFADD, 1, 2, 3)));
  EXPECT_EQ(f.regfile(), before);
  EXPECT_EQ(f.fflags(), 0u);
  EXPECT_EQ(f.fs(), 1u);
  // Even with no element processed, the instruction completes: VS goes Dirty and vstart is reset
  // to 0, while FS stays Initial because no flag was raised.
  EXPECT_EQ(f.vs(), 3u);
  EXPECT_EQ(f.vu().vstart->read(), 0u);
}

TEST(vfp_frame, ties_round_away_from_zero_under_frm_4) {
  sew32_t f;
  f.vconfig(32, 0, 3);
  f.fill(2, {ONE32, 0x3f800001, 0xbf800000});
  // Element 0 lies exactly halfway between 1.0 and 0x3f800001. RNE keeps the even 1.0 and RMM goes
  // away from zero. Element 1 lies halfway between odd 0x3f800001 and even 0x3f800002, so both
  // modes give 0x3f800002. Element 2 mirrors element 0 in the negative direction.
  f.fill(3, {0x33800000, 0x33800000, 0xb3800000});  // +-2^-24: half an ulp of 1.0
  for (reg_t rm : {RNE, RMM}) {
    f.frm(rm);
    // Flags accrue, so they are cleared before each mode to check that mode's NX alone.
    f.fflags(0);
    ASSERT_FALSE(f.run(vv(F_VFADD, 1, 2, 3)));
    EXPECT_EQ(f.get(1, 0, 32), rm == RMM ? 0x3f800001u : ONE32) << rm;
    EXPECT_EQ(f.get(1, 1, 32), 0x3f800002u) << rm;
    EXPECT_EQ(f.get(1, 2, 32), rm == RMM ? 0xbf800001u : 0xbf800000u) << rm;
    EXPECT_EQ(f.fflags(), FLAG_NX);
  }
}

// ---- the scalar operand ---------------------------------------------------------------------
TEST(vfp_frame, an_improperly_boxed_scalar_reads_as_the_canonical_nan) {
  sew32_t f;
  f.fill(2, {ONE32, TWO32, NZERO32, 0xc0400000});
  // bits 32..127 not all ones
  f.st().fpr[5] = float128_t{{0x00000000ffffffffull & ONE32, ALL}};
  ASSERT_FALSE(f.run(vf(F_VFADD, 1, 2, 5)));
  // Every element is x + NaN, and the canonical NaN is quiet, so no invalid flag is raised.
  for (reg_t i = 0; i < 4; i++) EXPECT_EQ(f.get(1, i, 32), QNAN32) << i;
  EXPECT_EQ(f.fflags(), 0u);
  // vfsgnj/vfsgnjn/vfsgnjx with it: |vs2|, -|vs2|, vs2
  ASSERT_FALSE(f.run(vf(F_VFSGNJ, 6, 2, 5)));
  ASSERT_FALSE(f.run(vf(F_VFSGNJN, 7, 2, 5)));
  ASSERT_FALSE(f.run(vf(F_VFSGNJX, 8, 2, 5)));
  const uint64_t in[4] = {ONE32, TWO32, NZERO32, 0xc0400000};
  for (reg_t i = 0; i < 4; i++) {
    EXPECT_EQ(f.get(6, i, 32), in[i] & 0x7fffffff);
    EXPECT_EQ(f.get(7, i, 32), in[i] | 0x80000000);
    EXPECT_EQ(f.get(8, i, 32), in[i]);
  }
  // properly boxed
  f.setf(5, ONE32, 32);
  ASSERT_FALSE(f.run(vf(F_VFADD, 1, 2, 5)));
  EXPECT_EQ(f.get(1, 0, 32), TWO32);
  // SEW 64: only the high word decides
  f.vconfig(64, 0, 2);
  f.fill(2, {0x3ff0000000000000, 0x3ff0000000000000}, 64);
  f.st().fpr[5] = float128_t{{0x3ff0000000000000, ALL}};
  ASSERT_FALSE(f.run(vf(F_VFADD, 1, 2, 5)));
  EXPECT_EQ(f.get(1, 0, 64), 0x4000000000000000u);
  // ALL - 1 differs from ALL only in its lowest bit, which is bit 64 of the register. That one bit
  // breaks the box, and the sum becomes the binary64 canonical NaN.
  f.st().fpr[5] = float128_t{{0x3ff0000000000000, ALL - 1}};
  ASSERT_FALSE(f.run(vf(F_VFADD, 1, 2, 5)));
  EXPECT_EQ(f.get(1, 1, 64), 0x7ff8000000000000u);
  // SEW 16: bits 16..63 of the low word must be ones too
  f.vconfig(16, 0, 1);
  f.fill(2, {0x3c00}, 16);
  // Bits 32..63 are ones, but bits 16..31 are zero, so the binary16 scalar is unboxed and the sum
  // is the binary16 canonical NaN 0x7e00.
  f.st().fpr[5] = float128_t{{0xffffffff00003c00, ALL}};
  ASSERT_FALSE(f.run(vf(F_VFADD, 1, 2, 5)));
  EXPECT_EQ(f.get(1, 0, 16), 0x7e00u);
}

// ---- flags --------------------------------------------------------------------------------
TEST(vfp_frame, division_by_zero_and_zero_over_zero) {
  sew32_t f;
  f.fill(2, {ONE32, 0xbf800000, 0, ONE32});
  f.fill(3, {0, 0, 0, ONE32});
  // The results are 1/0 = +inf and -1/0 = -inf, each raising divide by zero; 0/0 gives the
  // canonical NaN with invalid; and 1/1 = 1 exact.
  ASSERT_FALSE(f.run(vv(F_VFDIV, 1, 2, 3)));
  EXPECT_EQ(f.get(1, 0, 32), INF32);
  EXPECT_EQ(f.get(1, 1, 32), 0xff800000u);
  EXPECT_EQ(f.get(1, 2, 32), QNAN32);
  EXPECT_EQ(f.get(1, 3, 32), ONE32);
  EXPECT_EQ(f.fflags(), FLAG_DZ | FLAG_NV);
  EXPECT_EQ(f.fs(), 3u);
}

TEST(vfp_frame, only_active_elements_compute_and_raise_flags) {
  sew32_t f("rv64gcv_zvfh", true);
  f.fill(2, {MAX32, MAX32, SNAN32, MAX32});
  f.fill(3, {MAX32, MAX32, ONE32, MAX32});
  f.fill(1, {1, 2, 3, 4});
  // Only element 1 is active. MAX32 + MAX32 overflows to +inf there, while the signalling NaN in
  // inactive element 2 raises nothing.
  f.mask_bit(0, 0), f.mask_bit(1, 1), f.mask_bit(2, 0), f.mask_bit(3, 0);
  f.st().reg_write_log.clear();
  ASSERT_FALSE(f.run(vv(F_VFADD, 1, 2, 3, false)));
  EXPECT_EQ(f.get(1, 0, 32), 1u);
  EXPECT_EQ(f.get(1, 1, 32), INF32);
  EXPECT_EQ(f.get(1, 2, 32), 3u);
  EXPECT_EQ(f.get(1, 3, 32), 4u);
  EXPECT_EQ(f.fflags(), FLAG_OF | FLAG_NX);
  EXPECT_EQ(f.fs(), 3u);
  // One fflags entry with the last value written.
  f.mask_bit(2, 1);
  f.st().reg_write_log.clear();
  ASSERT_FALSE(f.run(vv(F_VFADD, 1, 2, 3, false)));
  ASSERT_EQ(f.st().reg_write_log.count(0x14), 1u);
  EXPECT_EQ(f.st().reg_write_log.at(0x14).v[0], FLAG_OF | FLAG_NX | FLAG_NV);
}

TEST(vfp_frame, minimum_and_maximum_rules) {
  sew32_t f;
  f.fill(2, {NZERO32, 0, QNAN32, SNAN32});
  f.fill(3, {0, NZERO32, ONE32, ONE32});
  // Min of -0 and +0 is -0 in either order. A quiet NaN operand yields the other operand silently,
  // and the signalling NaN in element 3 yields 1.0 but raises invalid.
  ASSERT_FALSE(f.run(vv(F_VFMIN, 1, 2, 3)));
  EXPECT_EQ(f.get(1, 0, 32), NZERO32);
  EXPECT_EQ(f.get(1, 1, 32), NZERO32);
  EXPECT_EQ(f.get(1, 2, 32), ONE32);
  EXPECT_EQ(f.get(1, 3, 32), ONE32);
  EXPECT_EQ(f.fflags(), FLAG_NV);
  f.fflags(0);
  f.fill(3, {0, NZERO32, QNAN32, ONE32});
  // Max of ±0 gives +0. Two quiet NaNs give the canonical NaN, and element 3's signalling NaN
  // again supplies the only flag.
  ASSERT_FALSE(f.run(vv(F_VFMAX, 1, 2, 3)));
  EXPECT_EQ(f.get(1, 0, 32), 0u);
  EXPECT_EQ(f.get(1, 1, 32), 0u);
  EXPECT_EQ(f.get(1, 2, 32), QNAN32) << "two NaNs";
  EXPECT_EQ(f.fflags(), FLAG_NV);
}

// ---- fused multiply-add ----------------------------------------------------------------------
TEST(vfp_fma, sign_and_nan_rules) {
  sew32_t f;
  // vfmacc.vv: inf * 0 + quiet NaN is the canonical NaN with invalid
  f.fill(3, {INF32});
  f.fill(2, {0});
  f.fill(1, {0x7fc12345});
  // vl drops to 1 after the fills, so only element 0 takes part.
  f.vconfig(32, 0, 1);
  ASSERT_FALSE(f.run(vv(F_VFMACC, 1, 2, 3)));
  EXPECT_EQ(f.get(1, 0, 32), QNAN32);
  EXPECT_EQ(f.fflags(), FLAG_NV);
  // vfnmacc.vv of +0, +0, +0: -(0 * 0) - 0 = -0
  f.fflags(0);
  f.fill(1, {0}), f.fill(2, {0}), f.fill(3, {0});
  ASSERT_FALSE(f.run(vv(F_VFNMACC, 1, 2, 3)));
  EXPECT_EQ(f.get(1, 0, 32), NZERO32);
  // vfmsac.vv: +0 - +0 is +0, and -0 rounding down
  for (reg_t rm : {RNE, RTZ, RDN, RUP, RMM}) {
    f.frm(rm);
    // Vd is reset each round because the previous mode may have left -0 there. The sum +0 + (-0)
    // is +0 in every mode except RDN.
    f.fill(1, {0});
    ASSERT_FALSE(f.run(vv(F_VFMSAC, 1, 2, 3)));
    EXPECT_EQ(f.get(1, 0, 32), rm == RDN ? NZERO32 : 0u) << rm;
  }
  EXPECT_EQ(f.fflags(), 0u) << "an exact sum raises nothing";
  // vfmadd.vv with vd = vs2: vd * vs1 + vd from the old vd
  f.frm(RNE);
  f.vconfig(32, 0, 2);
  f.fill(4, {TWO32, 0x40400000});
  f.fill(5, {0x40400000, TWO32});
  // vfmadd computes vd * vs1 + vs2. With vd = vs2, both uses must read the old vd.
  ASSERT_FALSE(f.run(vv(F_VFMADD, 4, 4, 5)));
  EXPECT_EQ(f.get(4, 0, 32), 0x41000000u);  // 2 * 3 + 2 = 8
  EXPECT_EQ(f.get(4, 1, 32), 0x41100000u);  // 3 * 2 + 3 = 9
}

TEST(vfp_fma, overflow_follows_the_rounding_mode_at_sew_64) {
  for (reg_t rm : {RNE, RTZ, RDN, RUP}) {
    sew32_t f;
    f.vconfig(64, 0, 1);
    f.frm(rm);
    f.fill(1, {0x7fefffffffffffff}, 64);  // largest finite
    f.fill(2, {0x7fefffffffffffff}, 64);
    f.fill(3, {0x3ff0000000000000}, 64);  // 1.0
    ASSERT_FALSE(f.run(vv(F_VFMACC, 1, 2, 3)));
    // A positive overflow rounds to the largest finite value under RTZ and RDN, and to +inf under
    // RNE and RUP.
    const bool to_max = rm == RTZ || rm == RDN;
    EXPECT_EQ(f.get(1, 0, 64), to_max ? 0x7fefffffffffffffu : 0x7ff0000000000000u) << rm;
    EXPECT_EQ(f.fflags(), FLAG_OF | FLAG_NX) << rm;
  }
}

// ---- merge, splat, sign injection --------------------------------------------------------------
TEST(vfp_merge_splat, merge_takes_the_scalar_where_the_mask_is_set) {
  sew32_t f;
  f.vconfig(32, 0, 3);
  f.fill(2, {ONE32, TWO32, 0x40400000, 0x40800000});
  f.fill(4, {9, 9, 9, 9});
  f.mask_bit(0, 1), f.mask_bit(1, 0), f.mask_bit(2, 1), f.mask_bit(3, 1);
  f.setf(7, SNAN32, 32);
  // The masked vfmerge takes the scalar where v0 is set and vs2 where it is clear. Element 3 lies
  // past vl 3, so its set mask bit has no effect.
  ASSERT_FALSE(f.run(enc_v(F_VFMERGE, false, 2, 7, OPFVF, 4)));
  EXPECT_EQ(f.get(4, 0, 32), SNAN32);
  EXPECT_EQ(f.get(4, 1, 32), TWO32);
  EXPECT_EQ(f.get(4, 2, 32), SNAN32);
  EXPECT_EQ(f.get(4, 3, 32), 9u) << "tail";
  // Merge moves the signalling NaN as raw bits: no flag is raised and FS stays Initial.
  EXPECT_EQ(f.fflags(), 0u);
  EXPECT_EQ(f.fs(), 1u);
}

TEST(vfp_merge_splat, splat_fills_every_element_below_vl_ignoring_v0) {
  sew32_t f;
  f.vconfig(16, 1, 9);  // LMUL 2, SEW 16
  // The 0x1111 fill marks the elements from 9 on, which must stay unchanged as tail.
  for (reg_t i = 0; i < 16; i++) f.put(4, i, 16, 0x1111);
  // With v0 cleared, a masked reading would write nothing, so any splatted element proves the mask
  // is ignored.
  f.vreg(0)[0] = 0, f.vreg(0)[1] = 0;
  f.setf(3, 0x7c01, 16);  // signalling NaN moves as raw bits
  ASSERT_FALSE(f.run(enc_v(F_VFMERGE, true, 0, 3, OPFVF, 4)));
  for (reg_t i = 0; i < 16; i++) EXPECT_EQ(f.get(4, i, 16), i < 9 ? 0x7c01u : 0x1111u) << i;
  EXPECT_EQ(f.fflags(), 0u);
  EXPECT_EQ(f.fs(), 1u);
}

TEST(vfp_merge_splat, sign_injection_of_a_group_with_itself) {
  sew32_t f;
  f.fill(2, {ONE32, 0xbf800000, SNAN32, 0xffc00001});
  // With both operands the same element, sgnj gives x, sgnjn flips the sign, and sgnjx gives sign
  // XOR sign = 0, which is |x|. Signalling NaNs raise nothing.
  ASSERT_FALSE(f.run(vv(F_VFSGNJ, 3, 2, 2)));
  ASSERT_FALSE(f.run(vv(F_VFSGNJN, 4, 2, 2)));
  ASSERT_FALSE(f.run(vv(F_VFSGNJX, 5, 2, 2)));
  const uint64_t in[4] = {ONE32, 0xbf800000, SNAN32, 0xffc00001};
  for (reg_t i = 0; i < 4; i++) {
    EXPECT_EQ(f.get(3, i, 32), in[i]);
    EXPECT_EQ(f.get(4, i, 32), in[i] ^ 0x80000000);
    EXPECT_EQ(f.get(5, i, 32), in[i] & 0x7fffffff);
  }
  EXPECT_EQ(f.fflags(), 0u);
  EXPECT_EQ(f.fs(), 1u);
}

// ---- unary -------------------------------------------------------------------------------------
TEST(vfp_unary, square_root_and_class) {
  sew32_t f;
  f.fill(2, {NZERO32, 0xbf800000, TWO32, INF32});
  // Square root gives √-0 = -0, √-1 = canonical NaN with invalid, √2 inexact, and √inf = inf.
  ASSERT_FALSE(f.run(enc_v(F_UNARY, true, 2, 0x00, OPFVV, 1)));
  EXPECT_EQ(f.get(1, 0, 32), NZERO32);
  EXPECT_EQ(f.get(1, 1, 32), QNAN32);
  EXPECT_EQ(f.get(1, 2, 32), 0x3fb504f3u);  // sqrt(2) rounded to nearest
  EXPECT_EQ(f.get(1, 3, 32), INF32);
  EXPECT_EQ(f.fflags(), FLAG_NV | FLAG_NX);
  // vfclass.v at SEW 64: the upper bits are 0
  f.vconfig(64, 1, 3);  // LMUL 2
  f.fill(2, {0, 0x7ff8000000000001, 0xfff0000000000000}, 64);
  f.fill(4, {ALL, ALL, ALL, ALL}, 64);
  f.fflags(0);
  // The class bits are +0 in bit 4, quiet NaN in bit 9 and -inf in bit 0. Each result fills a full
  // 64-bit element, while element 3 past vl keeps ALL.
  ASSERT_FALSE(f.run(enc_v(F_UNARY, true, 2, 0x10, OPFVV, 4)));
  EXPECT_EQ(f.get(4, 0, 64), 0x10u);
  EXPECT_EQ(f.get(4, 1, 64), 0x200u);
  EXPECT_EQ(f.get(4, 2, 64), 0x1u);
  EXPECT_EQ(f.get(4, 3, 64), ALL) << "tail";
  EXPECT_EQ(f.fflags(), 0u);
}

// ---- compares ------------------------------------------------------------------------------------
TEST(vfp_compare, destination_overlap_rules) {
  sew32_t f;
  f.vconfig(32, 1, 8);  // LMUL 2
  // A mask destination may share only the lowest register of a source group. vd equal to vs1 or
  // vs2 is allowed, but the second register of either group traps.
  EXPECT_FALSE(f.run(vv(F_VMFLT, 2, 2, 4)));   // vd = vs2
  EXPECT_TRUE(f.run(vv(F_VMFLT, 3, 2, 4)));    // vd = vs2 + 1
  EXPECT_FALSE(f.run(vv(F_VMFLT, 4, 2, 4)));   // vd = vs1
  EXPECT_TRUE(f.run(vv(F_VMFLT, 5, 2, 4)));    // vd = vs1 + 1
  EXPECT_TRUE(f.run(vv(F_VMFLT, 6, 3, 4)));    // vs2 misaligned
  EXPECT_FALSE(f.run(vf(F_VMFLT, 0, 2, 5, false)));  // masked into v0
  f.vconfig(32, 7, 2);  // LMUL 1/2
  EXPECT_FALSE(f.run(vv(F_VMFLT, 3, 3, 3)));
}

TEST(vfp_compare, masked_compare_into_v0_ands_the_results) {
  sew32_t f;
  f.vconfig(32, 0, 4);
  f.fill(2, {ONE32, ONE32, TWO32, ONE32});
  f.fill(3, {ONE32, TWO32, TWO32, ONE32});
  // V0 is both the mask and the destination: elements 0 and 2 are active, and bits 4..7 lie past
  // vl.
  f.vreg(0)[0] = 0xf5;  // bits 0 and 2 set among 0..3, bits 4..7 set
  ASSERT_FALSE(f.run(vv(F_VMFEQ, 0, 2, 3, false)));
  // element 0: 1; element 2: 1; elements 1 and 3 inactive keep 0
  EXPECT_EQ(f.vreg(0)[0], 0xf5);
  f.fill(3, {TWO32, TWO32, ONE32, ONE32});
  // Now 1.0 ≠ 2.0 and 2.0 ≠ 1.0, so the active bits 0 and 2 clear, giving 0xf0.
  ASSERT_FALSE(f.run(vv(F_VMFEQ, 0, 2, 3, false)));
  EXPECT_EQ(f.vreg(0)[0], 0xf0);
}

TEST(vfp_compare, nan_and_zero_rules) {
  sew32_t f;
  f.vconfig(32, 0, 2);
  f.fill(2, {QNAN32, NZERO32});
  f.setf(5, 0, 32);
  struct {
    uint32_t f6;
    unsigned bits;
    uint32_t flags;
  } cases[] = {{F_VMFEQ, 0b00 | 0b10, 0}, {0x1c, 0b01, 0}, {F_VMFLT, 0b00, FLAG_NV},
               {F_VMFLE, 0b10, FLAG_NV},  {F_VMFGT, 0b00, FLAG_NV}, {0x1f, 0b10, FLAG_NV}};
  for (const auto& c : cases) {
    f.fflags(0);
    // Bits 2..7 start as ones and must survive, since only the two bits below vl are written.
    f.vreg(1)[0] = 0xfc;
    ASSERT_FALSE(f.run(vf(c.f6, 1, 2, 5)));
    EXPECT_EQ(f.vreg(1)[0], 0xfc | c.bits) << c.f6;
    EXPECT_EQ(f.fflags(), c.flags) << c.f6;
  }
  // an improperly boxed scalar: vmfeq 0 and no flag, vmflt 0 with invalid
  f.st().fpr[5] = float128_t{{0, 0}};
  f.fill(2, {ONE32, ONE32});
  f.fflags(0);
  ASSERT_FALSE(f.run(vf(F_VMFEQ, 1, 2, 5)));
  EXPECT_EQ(f.vreg(1)[0] & 3, 0);
  EXPECT_EQ(f.fflags(), 0u);
  // Flags are not cleared before this run. The single invalid checked afterwards therefore also
  // shows that the 0x1c case raised nothing.
  ASSERT_FALSE(f.run(vf(0x1c, 1, 2, 5)));
  EXPECT_EQ(f.vreg(1)[0] & 3, 3);
  ASSERT_FALSE(f.run(vf(F_VMFLT, 1, 2, 5)));
  EXPECT_EQ(f.vreg(1)[0] & 3, 0);
  EXPECT_EQ(f.fflags(), FLAG_NV);
}

TEST(vfp_compare, results_stay_in_the_bits_below_vl) {
  vfp_fixture_t f("rv64gcv_zvfh_zvl256b");
  f.vconfig(16, 3, 70);  // LMUL 8, vl 70
  ASSERT_EQ(f.vu().vl->read(), 70u);
  // Fills all 128 elements of the LMUL 8 group; the VLMAX of 128 follows from VLEN 256 / SEW 16 ×
  // LMUL 8.
  for (reg_t i = 0; i < 8 * 16; i++) f.put(8, i, 16, 0x3c00);  // all 1.0
  f.setf(1, 0x3c00, 16);
  memset(f.vreg(2), 0, 32);
  ASSERT_FALSE(f.run(vf(F_VMFEQ, 2, 8, 1)));
  uint64_t w[4];
  memcpy(w, f.vreg(2), 32);
  EXPECT_EQ(w[0], ALL);
  // Vl 70 is 64 bits in word 0 plus 6 bits, 0x3f, in word 1. All later bits stay zero.
  EXPECT_EQ(w[1], 0x3fu);
  EXPECT_EQ(w[2], 0u);
  EXPECT_EQ(w[3], 0u);
}

// ---- VLEN 32: the mask read byte-wise ---------------------------------------------------------
TEST(vfp_frame, masked_forms_work_at_vlen_32) {
  vfp_fixture_t f("rv32imafc_zve32f_zvl32b");
  ASSERT_EQ(f.vu().VLEN, 32u);
  // With VLEN 32, each element owns a whole register, and the mask bits for all four elements
  // share the first byte of v0.
  f.vconfig(32, 2, 4);  // LMUL 4: one element per register
  ASSERT_EQ(f.vu().vl->read(), 4u);
  for (reg_t i = 0; i < 4; i++) f.put(4, i, 32, ONE32), f.put(8, i, 32, TWO32), f.put(12, i, 32, 0);
  f.vreg(0)[0] = 0b1010;
  f.fflags(0);
  // Only elements 1 and 3 are active: 1.0 + 2.0 = 3.0 there, while elements 0 and 2 keep their 0.
  ASSERT_FALSE(f.run(vv(F_VFADD, 12, 4, 8, false), LOGGED_RV32I));
  EXPECT_EQ(f.get(12, 0, 32), 0u);
  EXPECT_EQ(f.get(12, 1, 32), 0x40400000u);
  EXPECT_EQ(f.get(12, 2, 32), 0u);
  EXPECT_EQ(f.get(12, 3, 32), 0x40400000u);
  // a masked compare at VLEN 32
  ASSERT_FALSE(f.run(vv(F_VMFLT, 16, 4, 8, false), FAST_RV32I));
  // Active elements 1 and 3 set their bits, since 1.0 < 2.0.
  EXPECT_EQ(f.vreg(16)[0] & 0xf, 0b1010);
}

}  // namespace
