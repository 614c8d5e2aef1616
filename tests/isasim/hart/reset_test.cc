// Hart construction and reset, PMP and address-translation options, CSR
// access by number, the software-interrupt device and extension switches.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <sstream>

#include "hart_fixture.h"
#include "riscv/trap.h"

namespace {

constexpr reg_t kMscratch = 0x340;
constexpr reg_t kMisa = 0x301;
constexpr reg_t kMip = 0x344;
constexpr reg_t kVlenb = 0xc22;

// misa built by hand: MXL in the top two bits, one bit per letter.
reg_t misa_of(unsigned xlen, const char* letters) {
  // MXL goes in the top two bits, so xlen 64 gives 2 << 62 = 0x8000000000000000 and xlen 32 gives
  // 1 << 30 = 0x40000000. Each letter sets bit (letter - 'A'), so 'I' sets bit 8 and misa_of(32,
  // "I") is 0x40000100. Letters must be upper case A to Z, or the shift goes out of range.
  reg_t v = reg_t(xlen == 64 ? 2 : 1) << (xlen - 2);
  for (const char* c = letters; *c; c++) v |= reg_t(1) << (*c - 'A');
  return v;
}

// One hart configuration and the reset values it must produce. sv32 and sv39 are the expected
// answers of supports_impl for those two translation modes.
struct reset_case {
  const char* isa;
  const char* priv;
  unsigned xlen;
  reg_t misa;
  bool sv32, sv39;
  reg_t vlenb;  // 0: no vector CSRs
};
// Labels a failing case in gtest output with only its ISA and privilege strings.
void PrintTo(const reset_case& c, std::ostream* os) { *os << c.isa << " " << c.priv; }

class HartReset : public ::testing::TestWithParam<reset_case> {};

TEST_P(HartReset, ResetState) {
  const reset_case& c = GetParam();
  // Hart id 3 is passed on to the simulator's reset record, which is checked at the end of the
  // test.
  test_hart_t h(c.isa, c.priv, 3);
  state_t* s = h->get_state();

  EXPECT_EQ(h->get_xlen(), c.xlen);
  EXPECT_EQ(s->pc, 0x1000u);
  EXPECT_EQ(s->prv, PRV_M);
  EXPECT_EQ(s->prior_prv, PRV_M);
  EXPECT_FALSE(s->v);
  EXPECT_FALSE(s->debug_mode);
  EXPECT_FALSE(s->critical_error);
  EXPECT_EQ(s->step_mode, state_t::STEP_NONE);
  EXPECT_EQ(s->elp, elp_no_lp_expected);
  for (reg_t x : s->xpr) EXPECT_EQ(x, 0u);
  EXPECT_TRUE(s->reg_write_log.empty());

  EXPECT_EQ(h->get_csr(kMisa), c.misa);

  // Every value from 0 to 255 is tried as an impl_extension_t. Values numbered up to
  // IMPL_MMU_SV57, and the three MMU flags, are checked one by one below; every other value must
  // report unsupported.
  for (unsigned bit = 0; bit < 256; bit++) {
    const bool known = bit <= IMPL_MMU_SV57 || bit == IMPL_MMU || bit == IMPL_MMU_VMID ||
                       bit == IMPL_MMU_ASID;
    if (!known) {
      EXPECT_FALSE(h->supports_impl(impl_extension_t(bit))) << bit;
    }
  }
  EXPECT_EQ(h->supports_impl(IMPL_MMU_SV32), c.sv32);
  EXPECT_EQ(h->supports_impl(IMPL_MMU_SV39), c.sv39);
  EXPECT_FALSE(h->supports_impl(IMPL_MMU_SV48));
  EXPECT_FALSE(h->supports_impl(IMPL_MMU_SV57));
  EXPECT_TRUE(h->supports_impl(IMPL_MMU));
  EXPECT_TRUE(h->supports_impl(IMPL_MMU_VMID));
  EXPECT_TRUE(h->supports_impl(IMPL_MMU_ASID));
  EXPECT_EQ(h->lg_pmp_granularity(), 2u);
  EXPECT_EQ(h->n_pmp(), 0u);
  // Physical address width is 50 bits on RV64 and 34 bits on RV32.
  EXPECT_EQ(h->paddr_bits(), c.xlen == 64 ? 50u : 34u);

  // Without V the vlenb CSR must be absent from csr_map, not merely read as zero.
  if (c.vlenb) {
    EXPECT_EQ(h->get_csr(kVlenb), c.vlenb);
  } else {
    EXPECT_EQ(s->csr_map.count(kVlenb), 0u);
  }

  // The simulator was told about the reset, with the hart's id.
  EXPECT_EQ(h.sim.resets, std::vector<unsigned>{3});
}

// The name generator keeps the first eight characters of the ISA and adds the privilege modes, so
// "rv64imaczicsr_zifencei" with "MSU" becomes rv64imac_MSU and "rv64i" with "M" becomes rv64i_M.
// The names must stay unique across cases.
INSTANTIATE_TEST_SUITE_P(
    Configurations, HartReset,
    ::testing::Values(
        reset_case{"rv64imaczicsr_zifencei", "MSU", 64, misa_of(64, "ACIMSU"), false, true, 0},
        reset_case{"rv32imac", "MSU", 32, misa_of(32, "ACIMSU"), true, false, 0},
        reset_case{"rv64i", "M", 64, misa_of(64, "I"), false, true, 0},
        reset_case{"rv32emc", "MU", 32, misa_of(32, "CEMU"), true, false, 0},
        reset_case{"rv64gcv", "MSU", 64, misa_of(64, "ACDFIMSUV"), false, true, 16}),
    [](const auto& info) { return std::string(info.param.isa).substr(0, 8) + "_" + info.param.priv; });

// reset() must clear architectural state while leaving switches that are stored outside state_t
// unchanged.
TEST(HartReset, SecondResetRestoresStateAndKeepsSwitches) {
  test_hart_t h("rv64imac");
  state_t* s = h->get_state();
  // Each of these switches is set to a value other than its default, so that a reset which cleared
  // it would be caught below.
  h->pending_halt = processor_t::HR_REGULAR;
  h->debug_trace = true;
  h->interrupt_window = true;
  h->enable_log_commits();
  s->pc = 0x80000000;
  s->xpr[5] = 77;
  s->prv = PRV_U;
  s->debug_mode = true;
  s->critical_error = true;
  s->reg_write_log[16] = float128_t{{1, 0}};
  h->put_csr(kMscratch, 0x1234);
  h->waiting_for_interrupt = true;

  h->reset();

  EXPECT_EQ(s->pc, 0x1000u);
  EXPECT_EQ(s->xpr[5], 0u);
  EXPECT_EQ(s->prv, PRV_M);
  EXPECT_FALSE(s->debug_mode);
  EXPECT_FALSE(s->critical_error);
  EXPECT_TRUE(s->reg_write_log.empty());
  EXPECT_EQ(h->get_csr(kMscratch), 0u);  // a fresh CSR object
  EXPECT_FALSE(h->waiting_for_interrupt);

  // These four switches keep the values set before reset().
  EXPECT_EQ(h->pending_halt, processor_t::HR_REGULAR);
  EXPECT_TRUE(h->debug_trace);
  EXPECT_TRUE(h->interrupt_window);
  EXPECT_TRUE(h->get_log_commits_enabled());
  // There are two entries, both hart 0: one from construction and one from the explicit reset()
  // call.
  EXPECT_EQ(h.sim.resets, (std::vector<unsigned>{0, 0}));
}

// ---- PMP and address-translation options ------------------------------------

TEST(HartPmp, GranularityAcceptedForPowersOfTwoFromFour) {
  // Each size gets a fresh cfg, simulator and hart, because the granularity is read at
  // construction. lg_pmp_granularity is the log2 of the byte size, so 4096 gives 12.
  for (reg_t bytes : {4u, 8u, 4096u}) {
    cfg_t cfg = test_hart_t::make_cfg("rv64imac", "MSU");
    cfg.pmpgranularity = bytes;
    test_sim_t sim(cfg);
    processor_t hart("rv64imac", "MSU", &cfg, &sim, 0, false, stderr, std::cout);
    EXPECT_EQ(reg_t(1) << hart.lg_pmp_granularity(), bytes);
  }
}

TEST(HartPmpDeathTest, BadGranularityAborts) {
  // 0 and 2 are below four, and 6 and 12 are not powers of two. Each must abort with the message
  // built below.
  for (reg_t bytes : {0u, 2u, 6u, 12u}) {
    cfg_t cfg = test_hart_t::make_cfg("rv64imac", "MSU");
    cfg.pmpgranularity = bytes;
    test_sim_t sim(cfg);
    // EXPECT_DEATH matches a regular expression, so the parentheses in the message are escaped.
    std::string msg = "error: PMP granularity \\(" + std::to_string(bytes) +
                      "\\) must be a power of two and at least 4";
    EXPECT_DEATH(processor_t("rv64imac", "MSU", &cfg, &sim, 0, false, stderr, std::cout), msg);
  }
}

TEST(HartPmpDeathTest, AnyPmpRegionAborts) {
  cfg_t cfg;  // the default asks for 16 regions
  cfg.isa = "rv64imac";
  test_sim_t sim(cfg);
  EXPECT_DEATH(processor_t("rv64imac", "MSU", &cfg, &sim, 0, false, stderr, std::cout),
               "error: number of PMP regions requested \\(16\\) exceeds maximum \\(0\\)");
  // A hart built by the fixture constructs without error, but asking it later for even one PMP
  // region aborts the same way.
  test_hart_t h("rv64imac");
  EXPECT_DEATH(h->set_pmp_num(1), "requested \\(1\\) exceeds maximum \\(0\\)");
}

TEST(HartMmu, CapabilityAddsModesAndClearsOnUnknown) {
  test_hart_t h("rv64imac");
  // Capability 2 adds SV48 while keeping SV39, and 3 then adds SV57. Value 7 is unknown, so it
  // clears every translation mode and IMPL_MMU while VMID and ASID stay set.
  h->set_mmu_capability(2);
  EXPECT_TRUE(h->supports_impl(IMPL_MMU_SV48));
  EXPECT_TRUE(h->supports_impl(IMPL_MMU_SV39));
  EXPECT_FALSE(h->supports_impl(IMPL_MMU_SV57));
  h->set_mmu_capability(3);
  EXPECT_TRUE(h->supports_impl(IMPL_MMU_SV57));
  h->set_mmu_capability(7);
  for (auto m : {IMPL_MMU_SV32, IMPL_MMU_SV39, IMPL_MMU_SV48, IMPL_MMU_SV57, IMPL_MMU})
    EXPECT_FALSE(h->supports_impl(m)) << m;
  EXPECT_TRUE(h->supports_impl(IMPL_MMU_VMID));
  EXPECT_TRUE(h->supports_impl(IMPL_MMU_ASID));
  // A mode switch never removes a mode.
  h->set_mmu_capability(0);
  h->set_mmu_capability(1);
  EXPECT_TRUE(h->supports_impl(IMPL_MMU_SV32));
  EXPECT_TRUE(h->supports_impl(IMPL_MMU_SV39));
}

// ---- CSR access by number ---------------------------------------------------------

TEST(HartCsr, UnknownNumberTrapsOnReadAndIsIgnoredOnWrite) {
  test_hart_t h("rv64imaczicsr_zifencei");
  constexpr int kAbsent = 0x5ff;
  // The test depends on this number having no CSR object.
  ASSERT_EQ(h->get_state()->csr_map.count(kAbsent), 0u);
  const size_t before = h->get_state()->csr_map.size();
  // A write to the absent number is dropped: there is no exception and no entry is created in
  // csr_map.
  EXPECT_NO_THROW(h->put_csr(kAbsent, 5));
  EXPECT_EQ(h->get_state()->csr_map.size(), before);
  // Reading traps both with and without peek, so a peek is no way to probe for absent CSRs.
  for (bool peek : {false, true}) {
    try {
      h->get_csr(kAbsent, insn_t(0x5ff02573), false, peek);
      ADD_FAILURE() << "no trap, peek " << peek;
    } catch (trap_illegal_instruction& t) {
      EXPECT_EQ(t.cause, 2u);
      EXPECT_EQ(t.tval, 0x5ff02573u);  // carried ...
      EXPECT_EQ(t.get_tval(), 0u);     // ... but reported as 0
    }
  }
}

TEST(HartCsr, PutCutsToXlen) {
  test_hart_t h32("rv32imac");
  // An RV32 hart keeps only the low 32 bits, so 0xffffffff00000001 reads back as 1. An RV64 hart
  // keeps all 64.
  h32->put_csr(kMscratch, 0xffffffff00000001ull);
  EXPECT_EQ(h32->get_csr(kMscratch), 1u);
  test_hart_t h64("rv64imac");
  h64->put_csr(kMscratch, 0xffffffff00000001ull);
  EXPECT_EQ(h64->get_csr(kMscratch), 0xffffffff00000001ull);
}

// ---- machine software-interrupt device -------------------------------------------

TEST(HartDevice, SoftwareInterruptBitAtOffsetZero) {
  test_hart_t h("rv64imac");
  uint8_t bytes[8];
  // Filling the buffer with 0xaa first makes any byte the load leaves alone easy to spot.
  memset(bytes, 0xaa, sizeof bytes);
  ASSERT_TRUE(h->load(0, 4, bytes));
  EXPECT_EQ(bytes[0], 0);
  EXPECT_EQ(bytes[3], 0);
  EXPECT_EQ(bytes[4], 0xaa);  // only len bytes written

  // Of the four bytes stored, only bit 0 of the first is kept. It sets MIP bit 3 (0x8), and a load
  // reads 1 back instead of 0xff.
  const uint8_t one[4] = {0xff, 0, 0, 0};  // only bit 0 counts
  ASSERT_TRUE(h->store(0, 4, one));
  EXPECT_EQ(h->get_csr(kMip) & 0x8, 0x8u);
  ASSERT_TRUE(h->load(0, 4, bytes));
  EXPECT_EQ(bytes[0], 1);
  EXPECT_EQ(bytes[1], 0);

  // A one-byte store of 0xfe has bit 0 clear, so it clears the interrupt.
  const uint8_t zero[1] = {0xfe};
  ASSERT_TRUE(h->store(0, 1, zero));
  EXPECT_EQ(h->get_csr(kMip) & 0x8, 0u);

  memset(bytes, 0xaa, sizeof bytes);
  // Offset 4 and length 8 are both refused. The buffer keeps its 0xaa fill and MIP is not changed.
  EXPECT_FALSE(h->load(4, 4, bytes));
  EXPECT_FALSE(h->load(0, 8, bytes));
  EXPECT_EQ(bytes[0], 0xaa);
  EXPECT_FALSE(h->store(4, 1, one));
  EXPECT_FALSE(h->store(0, 8, one));
  EXPECT_EQ(h->get_csr(kMip) & 0x8, 0u);
}

// ---- extension switches ---------------------------------------------------------

TEST(HartExtensions, EnableFollowsTheParsedTable) {
  test_hart_t h("rv64imac_zba");
  // Zba is in the ISA string, so it can be turned off and back on. Zbb is not, so enabling it has
  // no effect.
  h->set_extension_enable(EXT_ZBA, false);
  EXPECT_FALSE(h->extension_enabled(EXT_ZBA));
  h->set_extension_enable(EXT_ZBA, true);
  EXPECT_TRUE(h->extension_enabled(EXT_ZBA));
  h->set_extension_enable(EXT_ZBB, true);  // not in the ISA string
  EXPECT_FALSE(h->extension_enabled(EXT_ZBB));
  // Single-letter extensions are queried by their upper-case letter.
  EXPECT_TRUE(h->extension_enabled('M'));
  EXPECT_FALSE(h->extension_enabled('F'));
}

TEST(HartExtensionsDeathTest, FixedAndSwitchableExclude) {
  test_hart_t h("rv64imac_zba_zbb");
  // The assertion text below shows that a constant query marks Zba as assumed constant, after
  // which switching it aborts. Zbb is switched first, which marks it dynamic, so a constant query
  // on it aborts.
  EXPECT_TRUE(h->extension_enabled_const(EXT_ZBA));
  EXPECT_DEATH(h->set_extension_enable(EXT_ZBA, false), "!extension_assumed_const\\[ext\\]");
  h->set_extension_enable(EXT_ZBB, false);
  EXPECT_DEATH(h->extension_enabled_const(EXT_ZBB), "!extension_dynamic\\[ext\\]");
}

// ---- debug output and the histogram ------------------------------------------------

TEST(HartOutput, DebugTextGoesToTheStreamWhenLoggingToStderr) {
  std::ostringstream out;
  // When the log file is stderr, debug text goes to the output stream passed in.
  test_hart_t h("rv64imac", "MSU", 0, stderr, out);
  std::stringstream text("core   0: hello\n");
  h->debug_output_log(&text);
  EXPECT_EQ(out.str(), "core   0: hello\n");

  // With any other log file the text is written to that file and the stream stays empty. tmpfile
  // can fail, which the assertion reports.
  FILE* f = tmpfile();
  ASSERT_NE(f, nullptr);
  std::ostringstream out2;
  test_hart_t h2("rv64imac", "MSU", 0, f, out2);
  std::stringstream text2("to the file\n");
  h2->debug_output_log(&text2);
  rewind(f);
  char buf[64] = {};
  ASSERT_NE(fgets(buf, sizeof buf, f), nullptr);
  EXPECT_STREQ(buf, "to the file\n");
  EXPECT_EQ(out2.str(), "");
  fclose(f);
}

TEST(HartOutput, EmptyHistogramPrintsItsSize) {
  testing::internal::CaptureStderr();
  {
    test_hart_t h("rv64imac");
    h->set_histogram(true);
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "PC Histogram size:0\n");
}

}  // namespace
