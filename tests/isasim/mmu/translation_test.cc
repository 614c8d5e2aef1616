// Address translation: page tables laid out by hand for every mode, the
// faults of the ISA's walk rules, the G stage with its trap values, and PMP
// through the walk.  Expected addresses are worked out from the PTE format.
#include <gtest/gtest.h>

#include "mmu_fixture.h"
#include "isa_bits.h"

namespace {

constexpr reg_t ROOT = RAM_BASE + 0x1000;

reg_t translate(mmu_fixture_t& f, reg_t va, access_type type, xlate_flags_t flags = {}) {
  return f.mmu().translate(f.mmu().generate_access_info(va, type, flags), 1);
}

struct Sv39 : ::testing::Test {
  mmu_fixture_t f{"rv64imac_zicsr_zifencei_svnapot_svpbmt_svadu"};
  page_tables_t pt{f, 3, 9, 8, ROOT};
  void SetUp() override {
    f.csr_write(csr_num::satp, (reg_t(8) << 60) | (ROOT >> 12));
    f.mode(PRV_S);
  }
};

TEST_F(Sv39, PagesOfEachLevel) {
  pt.map(0x12345678, 0x80010000, 0, V | R | W | A | D);
  pt.map(0x40201234, 0x80400000, 1, V | R | A);
  pt.map(0x80345678, 0x40000000, 2, V | X | A);
  captured_trace_lines().clear();
  EXPECT_EQ(translate(f, 0x12345678, LOAD), 0x80010678u);
  // One line per level, from the top: the root entry points at the first
  // table the writer allocated (ROOT + 0x1000).
  auto ptw = f.lines("ptw:");
  ASSERT_EQ(ptw.size(), 3u);
  EXPECT_EQ(ptw[0], "ptw: level 2, vaddr 0x12345678, pg_base 0x80001000, p_pte 0x80001000, pte.val 0x20000801");
  EXPECT_EQ(ptw[2].substr(0, 13), "ptw: level 0,");
  EXPECT_EQ(translate(f, 0x12345678, STORE), 0x80010678u);
  EXPECT_EQ(translate(f, 0x40201234, LOAD), 0x80401234u);
  EXPECT_EQ(translate(f, 0x80345678, FETCH), 0x40345678u);
  EXPECT_TRUE(f.sim.walk_seen);
}

TEST_F(Sv39, WalkFaults) {
  reg_t tval = 0;
  // Bit 38 set with bits 63-39 clear: not canonical, and nothing is walked.
  captured_trace_lines().clear();
  EXPECT_EQ(trap_cause([&] { translate(f, 0x0000004000000000, LOAD); }, &tval), 13);
  EXPECT_EQ(tval, 0x0000004000000000u);
  EXPECT_TRUE(f.lines("ptw:").empty());
  EXPECT_EQ(trap_cause([&] { translate(f, 0x0000004000000000, STORE); }), 15);
  EXPECT_EQ(trap_cause([&] { translate(f, 0x0000004000000000, FETCH); }), 12);

  // A 2 MiB leaf whose PPN has bit 0 set.
  pt.map(0x40200000, 0x80401000, 1, V | R | A);
  EXPECT_EQ(trap_cause([&] { translate(f, 0x40200010, LOAD); }, &tval), 13);
  EXPECT_EQ(tval, 0x40200010u);

  struct {
    reg_t flags;
    access_type type;
    long long cause;  // -1: translates
  } cases[] = {
      {V | R | A, LOAD, -1},
      {V | R | A, STORE, 15},             // not writable
      {V | R | W | A, STORE, 15},         // D clear, no hardware update
      {V | R | W | A | D, STORE, -1},
      {V | R | W | D, LOAD, 13},          // A clear
      {V | W | A | D, LOAD, 13},          // W without R
      {V | R | A, FETCH, 12},             // not executable
      {V | X | A, LOAD, 13},              // execute-only, MXR clear
      {V | R | U | A, LOAD, 13},          // user page from S, SUM clear
      {R | W | A | D, LOAD, 13},          // not valid
      {V | R | A | (reg_t(1) << 54), LOAD, 13},  // reserved bit
      {V | R | A | PBMT_NC, LOAD, 13},    // PBMT without menvcfg.PBMTE
      {V | R | A | PBMT_RSVD, LOAD, 13},  // PBMT 3
  };
  for (auto& c : cases) {
    pt.map(0x5000, 0x80020000, 0, c.flags);
    f.mmu().flush_tlb();
    EXPECT_EQ(trap_cause([&] { translate(f, 0x5008, c.type); }), c.cause) << std::hex << c.flags << " " << c.type;
  }
}

TEST_F(Sv39, StatusAndEnvironmentBits) {
  pt.map(0x5000, 0x80020000, 0, V | R | U | A);
  f.csr_write(csr_num::mstatus, f.csr_read(csr_num::mstatus) | isa_bits::MSTATUS_SUM);
  EXPECT_EQ(translate(f, 0x5008, LOAD), 0x80020008u);
  pt.map(0x5000, 0x80020000, 0, V | X | U | A);
  EXPECT_EQ(trap_cause([&] { translate(f, 0x5008, FETCH); }), 12);  // SUM never admits fetches
  f.mode(PRV_U);
  EXPECT_EQ(translate(f, 0x5008, FETCH), 0x80020008u);
  pt.map(0x5000, 0x80020000, 0, V | X | A);
  EXPECT_EQ(trap_cause([&] { translate(f, 0x5008, FETCH); }), 12);  // U mode, supervisor page
  f.mode(PRV_S);
  pt.map(0x5000, 0x80020000, 0, V | X | A);
  f.csr_write(csr_num::mstatus, f.csr_read(csr_num::mstatus) | isa_bits::MSTATUS_MXR);
  EXPECT_EQ(translate(f, 0x5008, LOAD), 0x80020008u);  // MXR: executable reads

  // Svpbmt with menvcfg.PBMTE.
  pt.map(0x6000, 0x80021000, 0, V | R | A | PBMT_NC);
  f.csr_write(csr_num::menvcfg, f.csr_read(csr_num::menvcfg) | isa_bits::ENVCFG_PBMTE);
  EXPECT_EQ(translate(f, 0x6010, LOAD), 0x80021010u);
  pt.map(0x6000, 0x80021000, 0, V | R | A | PBMT_RSVD);
  EXPECT_EQ(trap_cause([&] { translate(f, 0x6010, LOAD); }), 13);
}

TEST_F(Sv39, HardwareAccessedAndDirtyUpdate) {
  f.csr_write(csr_num::menvcfg, f.csr_read(csr_num::menvcfg) | isa_bits::ENVCFG_ADUE);
  ASSERT_TRUE(f.csr_read(csr_num::menvcfg) & isa_bits::ENVCFG_ADUE);
  pt.map(0x7000, 0x80022000, 0, V | R | W);
  const reg_t slot = pt.slot(0x7000, 0);
  EXPECT_EQ(translate(f, 0x7004, LOAD), 0x80022004u);
  EXPECT_EQ(pt.read(slot), page_tables_t::pte(0x80022000, V | R | W | A));
  EXPECT_EQ(translate(f, 0x7004, STORE), 0x80022004u);
  EXPECT_EQ(pt.read(slot), page_tables_t::pte(0x80022000, V | R | W | A | D));
}

TEST_F(Sv39, NapotPages) {
  // 64 KiB: PPN low bits 1000; the low four page-number bits come from the
  // address (0x12345678 -> 0x5).
  pt.map(0x12345678, 0x80018000, 0, V | R | A | NAPOT);
  EXPECT_EQ(translate(f, 0x12345678, LOAD), 0x80015678u);
  pt.map(0x12345678, 0x80014000, 0, V | R | A | NAPOT);  // size 32 KiB: reserved
  f.mmu().flush_tlb();
  EXPECT_EQ(trap_cause([&] { translate(f, 0x12345678, LOAD); }), 13);
  pt.map(0x40200000, 0x80400000, 1, V | R | A | NAPOT);  // NAPOT above level 0
  EXPECT_EQ(trap_cause([&] { translate(f, 0x40200000, LOAD); }), 13);
}

TEST(Translation, Sv48AndSv57) {
  for (int levels : {4, 5}) {
    mmu_fixture_t f("rv64imac_zicsr");
    f.p().set_mmu_capability(IMPL_MMU_SV57);
    page_tables_t pt(f, levels, 9, 8, ROOT);
    f.csr_write(csr_num::satp, (reg_t(levels == 4 ? 9 : 10) << 60) | (ROOT >> 12));
    ASSERT_EQ(f.csr_read(csr_num::satp) >> 60, levels == 4 ? 9u : 10u);
    f.mode(PRV_S);
    const reg_t va = levels == 4 ? 0x00007fff12345678 : 0x00ffffff12345678;
    pt.map(va, 0x80010000, 0, V | R | A);
    captured_trace_lines().clear();
    EXPECT_EQ(translate(f, va, LOAD), 0x80010678u);
    EXPECT_EQ(f.lines("ptw:").size(), size_t(levels));
    // The first address above the translated range is not canonical.
    const reg_t bad = reg_t(1) << (levels * 9 + 11);
    EXPECT_EQ(trap_cause([&] { translate(f, bad, LOAD); }), 13) << levels;
  }
}

TEST(Translation, Sv32) {
  mmu_fixture_t f("rv32imac_zicsr");
  page_tables_t pt(f, 2, 10, 4, ROOT);
  f.csr_write(csr_num::satp, 0x80000000 | (ROOT >> 12));
  f.mode(PRV_S);
  pt.map(0x12345678, 0x80010000, 0, V | R | A);
  pt.map(0x40012345, 0x80400000, 1, V | R | A);   // 4 MiB megapage
  pt.map(0x00403000, 0x300000000, 0, V | R | A);  // a 34-bit physical address
  EXPECT_EQ(translate(f, 0x12345678, LOAD), 0x80010678u);
  EXPECT_EQ(translate(f, 0x40012345, LOAD), 0x80412345u);
  EXPECT_EQ(translate(f, 0x00403abc, LOAD), 0x300000abcu);
  pt.map(0x40800000, 0x80401000, 1, V | R | A);  // misaligned megapage
  EXPECT_EQ(trap_cause([&] { translate(f, 0x40800000, LOAD); }), 13);
  // An effective address with high bits set is cut to 32 bits.
  EXPECT_EQ(translate(f, 0xffffffff12345678, LOAD), 0x80010678u);
}

TEST(Translation, MachineModeIsBareAndShadowStackNeedsPaging) {
  mmu_fixture_t f("rv64imac_zicsr");
  f.csr_write(csr_num::satp, (reg_t(8) << 60) | (ROOT >> 12));
  EXPECT_EQ(translate(f, 0x12345678, LOAD), 0x12345678u);
  xlate_flags_t ss;
  ss.ss_access = true;
  reg_t tval = 0;
  EXPECT_EQ(trap_cause([&] { translate(f, 0x80000100, LOAD, ss); }, &tval), 7);
  EXPECT_EQ(tval, 0x80000100u);
}

struct GStage : ::testing::Test {
  static constexpr reg_t GROOT = RAM_BASE + 0x4000;  // 16 KiB aligned
  mmu_fixture_t f{"rv64imach_zicsr"};
  page_tables_t g{f, 3, 9, 8, GROOT, 2};
  void SetUp() override {
    f.csr_write(csr_num::hgatp, (reg_t(8) << 60) | (GROOT >> 12));
    ASSERT_EQ(f.csr_read(csr_num::hgatp) >> 60, 8u);
    g.map(0x1000, 0x80020000, 0, V | R | W | X | U | A | D);
    f.mode(PRV_S, true);
  }
};

TEST_F(GStage, GuestPhysicalToHostPhysical) {
  ASSERT_TRUE(f.st().v);
  EXPECT_EQ(translate(f, 0x1234, LOAD), 0x80020234u);
  reg_t tval = 0, tval2 = 0, tinst = 1;
  bool gva = false;
  EXPECT_EQ(trap_cause([&] { translate(f, 0x5008, STORE); }, &tval, &tval2, &tinst, &gva), 23);
  EXPECT_EQ(tval, 0x5008u);
  EXPECT_EQ(tval2, 0x5008u >> 2);
  EXPECT_EQ(tinst, 0u);
  EXPECT_TRUE(gva);
  // Sv39x4 admits 41 guest physical bits.
  EXPECT_EQ(trap_cause([&] { translate(f, reg_t(1) << 41, FETCH); }), 20);
}

TEST_F(GStage, FirstStageTableOutsideTheGuestMap) {
  // vsatp's root at guest physical 0x2000, which the G stage does not map.
  f.csr_write(csr_num::vsatp, (reg_t(8) << 60) | (0x2000 >> 12));
  reg_t tval = 0, tval2 = 0, tinst = 0;
  EXPECT_EQ(trap_cause([&] { translate(f, 0x1234, LOAD); }, &tval, &tval2, &tinst), 21);
  EXPECT_EQ(tval, 0x1234u);
  EXPECT_EQ(tval2, 0x2000u >> 2);  // the PTE's guest physical address
  EXPECT_EQ(tinst, 0x3000u);       // an implicit 64-bit PTE read
  EXPECT_EQ(trap_cause([&] { translate(f, 0x1234, STORE); }, nullptr, nullptr, &tinst), 23);
  EXPECT_EQ(tinst, 0x3000u);
}

}  // namespace

namespace {

TEST(Translation, ShadowStackPages) {
  mmu_fixture_t f("rv64imac_zicsr_zimop_zcmop_zicfiss");
  page_tables_t pt(f, 3, 9, 8, ROOT);
  f.csr_write(csr_num::satp, (reg_t(8) << 60) | (ROOT >> 12));
  f.csr_write(csr_num::menvcfg, f.csr_read(csr_num::menvcfg) | isa_bits::ENVCFG_SSE);
  ASSERT_TRUE(f.csr_read(csr_num::menvcfg) & isa_bits::ENVCFG_SSE);
  f.mode(PRV_S);
  pt.map(0x9000, 0x80030000, 0, V | W | A | D);  // W without R or X: a shadow-stack page
  pt.map(0xa000, 0x80031000, 0, V | R | W | A | D);
  xlate_flags_t ss;
  ss.ss_access = true;
  xlate_flags_t cbo;
  cbo.clean_inval = true;
  EXPECT_EQ(translate(f, 0x9008, STORE, ss), 0x80030008u);
  EXPECT_EQ(translate(f, 0x9008, LOAD, ss), 0x80030008u);
  EXPECT_EQ(translate(f, 0x9008, LOAD), 0x80030008u);                        // plain loads may read it
  EXPECT_EQ(trap_cause([&] { translate(f, 0x9008, STORE); }), 7);           // plain store: access fault
  EXPECT_EQ(trap_cause([&] { translate(f, 0x9008, FETCH); }), 1);
  EXPECT_EQ(trap_cause([&] { translate(f, 0x9008, LOAD, cbo); }), 7);
  EXPECT_EQ(trap_cause([&] { translate(f, 0xa008, LOAD, ss); }), 7);        // readable and writable
  EXPECT_EQ(trap_cause([&] { translate(f, 0xb008, LOAD, ss); }), 15);       // unmapped: a store fault
}

}  // namespace
