// Hypervisor translation paths: the hypervisor fences empty the translation
// caches but leave the REF's page-walk tracker alone, and the hardware
// A/D update of the G stage and of VS-stage entries, with the trap values
// of a guest-page fault on the implicit PTE write.  Bit positions from the
// ISA manual: menvcfg/henvcfg ADUE bit 61, satp/vsatp/hgatp MODE bits 63:60.
#include <gtest/gtest.h>

#include "mmu_fixture.h"

namespace {

constexpr reg_t ADUE = reg_t(1) << 61;
constexpr reg_t SV39 = reg_t(8) << 60;  // Sv39, or Sv39x4 in hgatp

reg_t translate(mmu_fixture_t& f, reg_t va, access_type type) {
  return f.mmu().translate(f.mmu().generate_access_info(va, type, {}), 1);
}

// Executes one instruction at RAM_BASE through the hart's decoder.
void exec(mmu_fixture_t& f, uint32_t bits) {
  const insn_t insn(bits);
  f.p().decode_insn(insn)(&f.p(), insn, RAM_BASE);
}

// ---- fences ----------------------------------------------------------------------
struct fence_case_t {
  const char* what;
  uint32_t bits;  // SYSTEM, funct3 0, rs1 = rs2 = rd = x0
  bool keeps_ptw_tracker;
};
const fence_case_t kFences[] = {
    {"hfence.vvma", 0x22000073, true}, {"hfence.gvma", 0x62000073, true},
    {"hinval.vvma", 0x26000073, true}, {"hinval.gvma", 0x66000073, true},
    {"sfence.vma", 0x12000073, false}, {"sinval.vma", 0x16000073, false},
};

TEST(HypervisorFence, FlushesTheCachesButKeepsThePageWalkTracker) {
  constexpr reg_t ROOT = RAM_BASE + 0x10000, DATA = RAM_BASE + 0x40;
  for (const auto& c : kFences) {
    SCOPED_TRACE(c.what);
    mmu_fixture_t f("rv64imach_zicsr_svinval");
    page_tables_t pt(f, 3, 9, 8, ROOT);
    pt.map(0x5000, RAM_BASE + 0x20000, 0, V | R | W | A | D);
    const reg_t leaf = pt.slot(0x5000, 0);
    f.csr_write(csr_num::satp, SV39 | (ROOT >> 12));
    // In M: the leaf is rewritten by a store, the caches are filled.
    f.mmu().store<uint64_t>(leaf, f.r64(leaf));
    f.mmu().load<uint32_t>(DATA);
    f.mmu().lookup_icache(RAM_BASE);
    ASSERT_EQ(f.mmu().tlb_tag(LOAD, DATA), DATA >> 12);
    ASSERT_TRUE(f.sim.ptw_tracker.touches(leaf));
    exec(f, c.bits);
    EXPECT_EQ(f.mmu().tlb_tag(LOAD, DATA), ~reg_t(0));
    EXPECT_EQ(f.mmu().tlb_tag(STORE, leaf), ~reg_t(0));
    EXPECT_EQ(f.mmu().access_icache(RAM_BASE)->tag, ~reg_t(0));
    // The tracker still knows the store to the leaf unless the fence was
    // an sfence.vma or sinval.vma; the walk through it goes on as before.
    EXPECT_EQ(f.sim.ptw_tracker.touches(leaf), c.keeps_ptw_tracker);
    f.mode(PRV_S);
    EXPECT_EQ(translate(f, 0x5008, LOAD), RAM_BASE + 0x20008);
  }
}

// ---- G-stage and VS-stage A/D updates ---------------------------------------------
// A guest whose physical pages are the host's (the G stage maps each page
// it knows to the same address), so VS-stage tables are written in place.
struct GuestAd : ::testing::Test {
  static constexpr reg_t GROOT = RAM_BASE + 0x4000;    // 16 KiB aligned
  static constexpr reg_t VSROOT = RAM_BASE + 0x40000;  // VS tables: here and the next two pages
  static constexpr reg_t PAGE = RAM_BASE + 0x60000;    // the data page
  static constexpr reg_t GVA = 0x5000;
  mmu_fixture_t f{"rv64imach_zicsr_svadu"};
  page_tables_t g{f, 3, 9, 8, GROOT, 2};
  page_tables_t vs{f, 3, 9, 8, VSROOT};
  void SetUp() override {
    f.csr_write(csr_num::hgatp, SV39 | (GROOT >> 12));
    ASSERT_EQ(f.csr_read(csr_num::hgatp) >> 60, 8u);
    f.csr_write(csr_num::vsatp, SV39 | (VSROOT >> 12));
  }
  void g_identity(reg_t page, reg_t flags) { g.map(page, page, 0, flags); }
  reg_t vs_leaf() { return vs.slot(GVA, 0); }  // on the page VSROOT + 0x2000
  reg_t g_leaf(reg_t page) { return g.slot(page, 0); }
};

TEST_F(GuestAd, GStageLeafGetsAccessedAndDirtyOnlyWithMenvcfgAdue) {
  vs.map(GVA, PAGE, 0, V | R | W | A | D);
  for (reg_t p : {VSROOT, VSROOT + 0x1000, VSROOT + 0x2000}) g_identity(p, V | R | W | U | A | D);
  g_identity(PAGE, V | R | W | U);  // A and D clear
  f.mode(PRV_S, true);
  reg_t tval = 0, tval2 = 0, tinst = 1;
  EXPECT_EQ(trap_cause([&] { translate(f, GVA + 8, LOAD); }, &tval, &tval2, &tinst), 21);
  EXPECT_EQ(tval, GVA + 8);
  EXPECT_EQ(tval2, (PAGE + 8) >> 2);
  EXPECT_EQ(tinst, 0u);  // the access itself, not an implicit one
  EXPECT_EQ(f.r64(g_leaf(PAGE)), page_tables_t::pte(PAGE, V | R | W | U));

  f.csr_write(csr_num::menvcfg, f.csr_read(csr_num::menvcfg) | ADUE);
  ASSERT_TRUE(f.csr_read(csr_num::menvcfg) & ADUE);
  EXPECT_EQ(translate(f, GVA + 8, LOAD), PAGE + 8);
  EXPECT_EQ(f.r64(g_leaf(PAGE)), page_tables_t::pte(PAGE, V | R | W | U | A));
  EXPECT_EQ(translate(f, GVA + 8, STORE), PAGE + 8);
  EXPECT_EQ(f.r64(g_leaf(PAGE)), page_tables_t::pte(PAGE, V | R | W | U | A | D));
}

TEST_F(GuestAd, VsStageUpdateWritesThroughTheGStage) {
  // henvcfg.ADUE takes effect only while menvcfg.ADUE is set.
  f.csr_write(csr_num::menvcfg, f.csr_read(csr_num::menvcfg) | ADUE);
  f.csr_write(csr_num::henvcfg, f.csr_read(csr_num::henvcfg) | ADUE);
  ASSERT_TRUE(f.csr_read(csr_num::henvcfg) & ADUE);
  vs.map(GVA, PAGE, 0, V | R | W);  // A and D clear
  for (reg_t p : {VSROOT, VSROOT + 0x1000, VSROOT + 0x2000, PAGE})
    g_identity(p, V | R | W | U | A | D);
  f.mode(PRV_S, true);
  EXPECT_EQ(translate(f, GVA + 8, STORE), PAGE + 8);
  EXPECT_EQ(f.r64(vs_leaf()), page_tables_t::pte(PAGE, V | R | W | A | D));
}

TEST_F(GuestAd, VsStageUpdateOnAReadOnlyGuestPageFaultsAsAnImplicitWrite) {
  f.csr_write(csr_num::menvcfg, f.csr_read(csr_num::menvcfg) | ADUE);
  f.csr_write(csr_num::henvcfg, f.csr_read(csr_num::henvcfg) | ADUE);
  ASSERT_TRUE(f.csr_read(csr_num::henvcfg) & ADUE);
  vs.map(GVA, PAGE, 0, V | R | W);  // A and D clear
  for (reg_t p : {VSROOT, VSROOT + 0x1000, PAGE}) g_identity(p, V | R | W | U | A | D);
  g_identity(VSROOT + 0x2000, V | R | U | A | D);  // the leaf's table: readable only
  f.mode(PRV_S, true);
  // The guest-page fault of the access's kind; tinst is the pseudo-
  // instruction of a 64-bit implicit write (0x3020), tval2 the PTE's
  // guest physical address >> 2.
  for (const auto& [type, cause] : {std::pair{LOAD, 21}, std::pair{STORE, 23}}) {
    reg_t tval = 0, tval2 = 0, tinst = 0;
    bool gva = false;
    EXPECT_EQ(trap_cause([&] { translate(f, GVA + 8, type); }, &tval, &tval2, &tinst, &gva), cause);
    EXPECT_EQ(tval, GVA + 8);
    EXPECT_EQ(tval2, vs_leaf() >> 2);
    EXPECT_EQ(tinst, 0x3020u);
    EXPECT_TRUE(gva);
    EXPECT_EQ(f.r64(vs_leaf()), page_tables_t::pte(PAGE, V | R | W));
  }
}

}  // namespace
