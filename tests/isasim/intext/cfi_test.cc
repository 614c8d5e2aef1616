// Control-flow integrity and may-be-operations through the hart: the
// may-be-operations, the landing pad's label and alignment checks, the
// shadow-stack push, pop-and-check, read and swap on a shadow-stack page
// with their fallbacks, and the admission matrix of the overlapping
// compressed encodings.
#include <gtest/gtest.h>

#include "intext_fixture.h"

namespace {

constexpr const char* kSs64 = "rv64imac_zicsr_zimop_zcmop_zicfiss";

// Sv39 (Sv32 at XLEN 32) with the RAM gigapage (megapage) as a
// shadow-stack page: writable, not readable, not executable.
void map_shadow_stack(intcore_fixture_t& f) {
  const reg_t root = RAM + 0x10000;
  const reg_t pte_ss = 0x01 | 0x04 | 0x40 | 0x80;  // V W A D
  if (f.hart->get_xlen() == 64) {
    f.wr_mem<uint64_t>(root + 8 * 2, ((RAM >> 12) << 10) | pte_ss);
    f.st().satp->write((reg_t(8) << 60) | (root >> 12));
  } else {
    f.wr_mem<uint32_t>(root + 4 * (RAM >> 22), uint32_t(((RAM >> 12) << 10) | pte_ss));
    f.st().satp->write((reg_t(1) << 31) | (root >> 12));
  }
  f.st().menvcfg->write(f.st().menvcfg->read() | ENVCFG_SSE);
  f.hart->set_privilege(PRV_S, false);
}

TEST(Mop, MayBeOperationsWriteZeroOrAreRefused) {
  intcore_fixture_t f("rv64imac_zicsr_zimop_zcmop");
  f.x(10) = 0x55;
  f.exec(INSN_mop_r_5 | (10 << 7) | (11 << 15));
  EXPECT_EQ(f.x(10), 0u);
  f.x(10) = 0x55;
  f.exec(INSN_mop_rr_7 | (10 << 7) | (11 << 15) | (12 << 20));
  EXPECT_EQ(f.x(10), 0u);
  f.st().pc = f.start;
  f.exec(INSN_c_mop_3);
  EXPECT_EQ(f.st().pc, f.start + 2);

  intcore_fixture_t g("rv64imac_zicsr");
  for (uint32_t bits : {INSN_mop_r_5 | (10 << 7), INSN_mop_rr_0 | (10 << 7)}) {
    const auto t = g.try_exec(bits);
    ASSERT_TRUE(t.has_value());
    EXPECT_EQ(t->cause, 2u);
    EXPECT_EQ(t->tval, bits);
  }
}

TEST(Lpad, LabelAndAlignmentWhileExpected) {
  intcore_fixture_t f("rv64imac_zicsr_zicfilp");
  f.st().menvcfg->write(f.st().menvcfg->read() | ENVCFG_LPE);
  f.hart->set_privilege(PRV_S, false);
  struct lpad_case {
    uint32_t label;
    reg_t x7;
    reg_t pc_off;
    bool faults;
  };
  const lpad_case cases[] = {
      {0x12345, 0x12345000, 0, false},
      {0x12345, 0x12346000, 0, true},
      {0, 0xdeadbeef, 0, false},  // label 0 accepts any x7
      {0x12345, 0x12345fff, 0, false},
      {0x12345, 0x12345000, 2, true},  // not 4-aligned
  };
  for (const auto& c : cases) {
    f.st().elp = elp_lp_expected;
    f.x(7) = c.x7;
    f.st().pc = f.start + c.pc_off;
    const auto t = f.try_exec((c.label << 12) | 0x17);
    if (c.faults) {
      ASSERT_TRUE(t.has_value());
      EXPECT_EQ(t->cause, 18u);
      EXPECT_EQ(t->tval, 2u);
    } else {
      EXPECT_FALSE(t.has_value());
      EXPECT_EQ(f.st().elp, elp_no_lp_expected);
      EXPECT_EQ(f.st().pc, f.start + 4);
    }
  }
  // Not expected: nothing is checked.  Landing pads off (M mode without
  // MLPE): the expectation stays.
  f.st().elp = elp_no_lp_expected;
  f.x(7) = 0;
  EXPECT_FALSE(f.try_exec(0x12345017).has_value());
  f.hart->set_privilege(PRV_M, false);
  f.st().elp = elp_lp_expected;
  EXPECT_FALSE(f.try_exec(0x12345017).has_value());
  EXPECT_EQ(f.st().elp, elp_lp_expected);
}

TEST(ShadowStack, FallbacksWhileDisabled) {
  intcore_fixture_t f(kSs64);
  f.x(1) = 0x1234;
  f.x(10) = 0x55;
  f.exec(INSN_sspush_x1);  // M mode: the shadow stack is off
  f.exec(INSN_sspopchk_x5);
  f.exec(INSN_ssrdp | (10 << 7));
  EXPECT_EQ(f.x(10), 0u) << "ssrdp falls back to mop.r.28";
  EXPECT_TRUE(f.sim.store_trace.empty());
  EXPECT_EQ(f.st().ssp->read(), 0u);

}

TEST(ShadowStack, PushPopCheckAndReadOnAShadowStackPage) {
  intcore_fixture_t f(kSs64);
  map_shadow_stack(f);
  const reg_t ssp = RAM + 0x800;
  f.st().ssp->write(ssp);
  f.x(1) = 0x80001234;
  f.exec(INSN_sspush_x1);
  EXPECT_EQ(f.rd_mem<uint64_t>(ssp - 8), 0x80001234u);
  EXPECT_EQ(f.st().ssp->read(), ssp - 8);
  f.exec(INSN_ssrdp | (10 << 7));
  EXPECT_EQ(f.x(10), ssp - 8);
  f.exec(INSN_sspopchk_x1);
  EXPECT_EQ(f.st().ssp->read(), ssp);

  // A mismatch: software check 3, ssp unchanged.
  f.x(5) = 0x1111;
  f.exec(0x6081);  // c.sspush x1
  EXPECT_EQ(f.st().ssp->read(), ssp - 8);
  auto t = f.try_exec(INSN_sspopchk_x5);
  ASSERT_TRUE(t.has_value());
  EXPECT_EQ(t->cause, 18u);
  EXPECT_EQ(t->tval, 3u);
  EXPECT_EQ(f.st().ssp->read(), ssp - 8);
  f.x(5) = 0x80001234;
  f.exec(0x6281);  // c.sspopchk x5
  EXPECT_EQ(f.st().ssp->read(), ssp);
}

TEST(ShadowStack, Xlen32SlotsCompareTheLowWord) {
  intcore_fixture_t f("rv32imac_zicsr_zimop_zcmop_zicfiss");
  map_shadow_stack(f);
  const reg_t ssp = sext32(RAM + 0x800);
  f.st().ssp->write(ssp);
  f.x(1) = sext32(0x80001000);
  f.exec(INSN_sspush_x1);
  EXPECT_EQ(f.rd_mem<uint32_t>(RAM + 0x7fc), 0x80001000u);
  EXPECT_EQ(f.st().ssp->read() & 0xffffffff, uint32_t(ssp - 4));
  f.exec(INSN_sspopchk_x1);
  EXPECT_EQ(f.st().ssp->read() & 0xffffffff, uint32_t(ssp));
}

TEST(ShadowStack, SwapGateAndStoreTrace) {
  intcore_fixture_t f(kSs64);
  map_shadow_stack(f);
  const reg_t slot = RAM + 0x900;
  f.wr_mem<uint64_t>(slot, 0x00000000fffffff0);
  f.x(10) = slot;
  f.x(11) = 0x1122334455667788;
  f.exec(with_regs(INSN_ssamoswap_w, 12, 10, 11));
  EXPECT_EQ(f.x(12), 0xfffffffffffffff0u) << "the old word sign-extended";
  EXPECT_EQ(f.rd_mem<uint64_t>(slot), 0x0000000055667788u);
  EXPECT_EQ(f.sim.store_trace.size(), 1u) << "the swap's store enters the store trace";
  f.exec(with_regs(INSN_ssamoswap_d, 12, 10, 11));
  EXPECT_EQ(f.x(12), 0x55667788u);
  EXPECT_EQ(f.rd_mem<uint64_t>(slot), 0x1122334455667788u);

  // The SSE gate: S without menvcfg.SSE is refused; M passes the gate (and
  // bare translation then refuses the shadow-stack access).
  f.st().menvcfg->write(f.st().menvcfg->read() & ~ENVCFG_SSE);
  auto t = f.try_exec(with_regs(INSN_ssamoswap_w, 12, 10, 11));
  ASSERT_TRUE(t.has_value());
  EXPECT_EQ(t->cause, 2u);
  f.hart->set_privilege(PRV_M, false);
  t = f.try_exec(with_regs(INSN_ssamoswap_w, 12, 10, 11));
  ASSERT_TRUE(t.has_value());
  EXPECT_EQ(t->cause, 7u);

  intcore_fixture_t g("rv64imc_zicsr_zimop_zcmop_zicfiss");  // no A
  t = g.try_exec(with_regs(INSN_ssamoswap_w, 12, 10, 11));
  ASSERT_TRUE(t.has_value());
  EXPECT_EQ(t->cause, 2u);
}

// The halfwords of the c.mop.N space: which row serves them on which hart,
// and what they do (M mode: shadow stack off; S with SSE under bare
// translation: a shadow-stack access, refused with 7).
enum outcome_t { NOTHING, ILLEGAL, SS_ACCESS };
struct overlap_case {
  const char* isa;
  uint16_t bits;
  outcome_t in_m, in_s_sse;
};

const overlap_case kOverlap[] = {
    // Zcmop alone: every c.mop.N does nothing.
    {"rv64imac_zicsr_zimop_zcmop", 0x6081, NOTHING, NOTHING},
    {"rv64imac_zicsr_zimop_zcmop", 0x6281, NOTHING, NOTHING},
    {"rv64imac_zicsr_zimop_zcmop", 0x6181, NOTHING, NOTHING},
    // Zicfiss (which needs Zcmop next to Zca): its rows take c.mop.1 and
    // c.mop.5, the c.mop.N row the rest.
    {kSs64, 0x6081, NOTHING, SS_ACCESS},
    {kSs64, 0x6281, NOTHING, SS_ACCESS},
    {kSs64, 0x6181, NOTHING, NOTHING},
    // Neither: the c.lui row refuses the whole space.
    {"rv64imac_zicsr", 0x6081, ILLEGAL, ILLEGAL},
    {"rv64imac_zicsr", 0x6281, ILLEGAL, ILLEGAL},
    {"rv64imac_zicsr", 0x6181, ILLEGAL, ILLEGAL},
    // c.lui proper with a non-zero immediate is never a may-be-operation.
    {kSs64, 0x6085, NOTHING, NOTHING},
};

class CompressedOverlap : public ::testing::TestWithParam<overlap_case> {};

TEST_P(CompressedOverlap, AdmissionMatrix) {
  const overlap_case& c = GetParam();
  for (bool s_mode : {false, true}) {
    intcore_fixture_t f(c.isa);
    f.x(1) = 0x1234;
    f.x(5) = 0x1234;
    if (s_mode) {
      f.st().menvcfg->write(f.st().menvcfg->read() | ENVCFG_SSE);
      f.hart->set_privilege(PRV_S, false);
      f.st().ssp->write(RAM + 0x800);
    }
    const outcome_t want = s_mode ? c.in_s_sse : c.in_m;
    const auto t = f.try_exec(c.bits);
    switch (want) {
      case NOTHING:
        EXPECT_FALSE(t.has_value()) << (s_mode ? "S" : "M");
        EXPECT_EQ(f.st().pc, f.start + 2);
        break;
      case ILLEGAL:
        ASSERT_TRUE(t.has_value()) << (s_mode ? "S" : "M");
        EXPECT_EQ(t->cause, 2u);
        EXPECT_EQ(t->tval, c.bits);
        break;
      case SS_ACCESS:
        ASSERT_TRUE(t.has_value()) << (s_mode ? "S" : "M");
        EXPECT_EQ(t->cause, 7u);
        break;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Table, CompressedOverlap, ::testing::ValuesIn(kOverlap));

}  // namespace
