// Atomics and LR/SC through their handlers, and the access operations
// behind them: results worked from the ISA, the store-side traps, the
// reservation rules, the forced store-conditional failure and what reaches
// the REF's store trace.
#include <gtest/gtest.h>

#include "intcore_fixture.h"
#include "riscv/mmu_access.h"

namespace {

// AMO funct5 values, and width codes 2 and 3 for word and doubleword. ALL is the all-ones value
// that a sign-extended -1 produces. ADDR is an address inside RAM.
constexpr uint32_t AMOADD = 0x00, AMOSWAP = 0x01, LR = 0x02, SC = 0x03, AMOXOR = 0x04, AMOOR = 0x08,
                   AMOAND = 0x0c, AMOMIN = 0x10, AMOMAX = 0x14, AMOMINU = 0x18, AMOMAXU = 0x1c;
constexpr uint32_t W = 2, D = 3;
constexpr reg_t ALL = ~reg_t(0);
constexpr reg_t ADDR = RAM + 0x1000;

struct amo_case {
  const char* what;
  uint32_t f5, width;
  uint64_t old_mem, rs2;
  uint64_t new_mem;  // the whole doubleword at ADDR afterwards
  reg_t rd;
};

// Worked rows: 0x7fffffff + 1 stores 0x80000000 while rd gets the old value, sign-extended. Signed
// max of 0xffffffff (-1) and 1 is 1, with rd -1 = ALL. amoswap.w replaces only the low word,
// giving 0xaaaaaaaa87654321, and rd 0x55555555 stays positive.
const amo_case kAmo[] = {
    {"amoadd.w wraps into the sign bit", AMOADD, W, 0x7fffffff, 1, 0x80000000, 0x7fffffff},
    {"amoadd.w old value sign-extended", AMOADD, W, 0x80000000, 1, 0x80000001, 0xffffffff80000000},
    {"amomax.w signed", AMOMAX, W, 0xffffffff, 1, 1, ALL},
    {"amomaxu.w unsigned", AMOMAXU, W, 0xffffffff, 1, 0xffffffff, ALL},
    {"amomin.w signed", AMOMIN, W, 0xffffffff, 1, 0xffffffff, ALL},
    {"amominu.w unsigned", AMOMINU, W, 0xffffffff, 1, 1, ALL},
    {"amoswap.w stores the low word only", AMOSWAP, W, 0xaaaaaaaa55555555, 0x1234567887654321,
     0xaaaaaaaa87654321, 0x55555555},
    {"amoand.w", AMOAND, W, 0xff00ff00, 0x0ff00ff0, 0x0f000f00, 0xffffffffff00ff00},
    {"amoor.w", AMOOR, W, 0x0000ff00, 0x000000f0, 0x0000fff0, 0xff00},
    {"amoxor.w", AMOXOR, W, 0xffff0000, 0xffffffff, 0x0000ffff, 0xffffffffffff0000},
    {"amoadd.d", AMOADD, D, 0xffffffffffffffff, 2, 1, ALL},
    {"amoswap.d", AMOSWAP, D, 5, 0x8000000000000000, 0x8000000000000000, 5},
    {"amomax.d", AMOMAX, D, 0x8000000000000000, 0, 0, 0x8000000000000000},
    {"amomaxu.d", AMOMAXU, D, 0x8000000000000000, 0, 0x8000000000000000, 0x8000000000000000},
    {"amomin.d", AMOMIN, D, 0x8000000000000000, 0, 0x8000000000000000, 0x8000000000000000},
    {"amominu.d", AMOMINU, D, 0x8000000000000000, 0, 0, 0x8000000000000000},
    {"amoand.d", AMOAND, D, 0xf0f0f0f0f0f0f0f0, 0xff00ff00ff00ff00, 0xf000f000f000f000, 0xf0f0f0f0f0f0f0f0},
    {"amoor.d", AMOOR, D, 1, 0x8000000000000000, 0x8000000000000001, 1},
    {"amoxor.d", AMOXOR, D, 3, 5, 6, 3},
};

class AmoCase : public ::testing::TestWithParam<std::tuple<amo_case, bool>> {};

// Every row runs with and without commit logging. The logged run must record one read (ADDR, 0,
// size) and one write of the same size, where the size is 4 or 8. In both runs the store stays out
// of store_trace and the skip flag ends cleared.
TEST_P(AmoCase, MemoryAndRdWorkedFromTheIsa) {
  const auto& [c, logged] = GetParam();
  intcore_fixture_t f("rv64imac");
  if (logged) f.hart->enable_log_commits();
  f.wr_mem<uint64_t>(ADDR, c.old_mem);
  f.x(1) = ADDR;
  f.x(2) = c.rs2;
  f.exec(enc_amo(c.f5, 2, 1, c.width, 3));
  EXPECT_EQ(f.rd_mem<uint64_t>(ADDR), c.new_mem) << std::hex << f.rd_mem<uint64_t>(ADDR);
  EXPECT_EQ(f.x(3), c.rd) << std::hex << f.x(3);
  EXPECT_TRUE(f.sim.store_trace.empty()) << "an AMO's store stays out of the store trace";
  EXPECT_FALSE(f.sim.skip_store_trace);
  if (logged) {
    const uint8_t n = c.width == W ? 4 : 8;
    ASSERT_EQ(f.st().mem_read_log.size(), 1u);
    EXPECT_EQ(f.st().mem_read_log[0], std::make_tuple(ADDR, uint64_t(0), n));
    ASSERT_EQ(f.st().mem_write_log.size(), 1u);
    EXPECT_EQ(std::get<0>(f.st().mem_write_log[0]), ADDR);
    EXPECT_EQ(std::get<2>(f.st().mem_write_log[0]), n);
  }
}

// gtest names allow only identifier characters, so every non-alphanumeric character in the
// description becomes '_', and the run mode is appended.
INSTANTIATE_TEST_SUITE_P(Table, AmoCase, ::testing::Combine(::testing::ValuesIn(kAmo), ::testing::Bool()),
                         [](const auto& info) {
                           std::string n = std::get<0>(info.param).what;
                           for (auto& ch : n)
                             if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return n + (std::get<1>(info.param) ? "_logged" : "_fast");
                         });

// Memory still becomes 40 + 2 = 42 and x0 still reads 0, yet the write log records the loaded 40
// against register 0.
TEST(Amo, RdX0StillReadsAndWritesMemory) {
  intcore_fixture_t f("rv64imac");
  f.hart->enable_log_commits();
  f.wr_mem<uint32_t>(ADDR, 40);
  f.x(1) = ADDR;
  f.x(2) = 2;
  f.exec(enc_amo(AMOADD, 2, 1, W, 0));
  EXPECT_EQ(f.rd_mem<uint32_t>(ADDR), 42u);
  EXPECT_EQ(f.x(0), 0u);
  EXPECT_EQ(f.st().reg_write_log.at(0).v[0], 40u);
}

// Keeping the AMO's store out of the trace must not swallow the next plain store: sw shows up at
// ADDR + 8 with data 7 and mask 0x0f, one bit for each of its four bytes.
TEST(Amo, FollowingPlainStoreEntersTheStoreTrace) {
  intcore_fixture_t f("rv64imac");
  f.x(1) = ADDR;
  f.x(2) = 7;
  f.exec(enc_amo(AMOADD, 2, 1, W, 3));
  EXPECT_TRUE(f.sim.store_trace.empty());
  f.exec(enc_s(8, 2, 1, 2));  // sw x2, 8(x1)
  ASSERT_EQ(f.sim.store_trace.size(), 1u);
  EXPECT_EQ(f.sim.store_trace[0].addr, ADDR + 8);
  EXPECT_EQ(f.sim.store_trace[0].data, 7u);
  EXPECT_EQ(f.sim.store_trace[0].mask, 0x0f);
}

// ADDR + 2 is not word-aligned. When misaligned access is allowed the cause is 7 (store access
// fault), otherwise 6 (store address misaligned). Either way memory and x3 stay unchanged and no
// trace line appears, showing that no load was tried.
TEST(Amo, MisalignedAddressTrapsAsAStoreBeforeAnyRead) {
  for (bool misaligned : {false, true}) {
    intcore_fixture_t f("rv64imac", "MSU", misaligned);
    f.sim.trace_enabled = true;
    captured_trace_lines().clear();
    f.wr_mem<uint64_t>(ADDR, 0x1111111111111111);
    f.x(1) = ADDR + 2;
    f.x(3) = 99;
    const auto t = f.try_exec(enc_amo(AMOOR, 2, 1, W, 3));
    ASSERT_TRUE(t);
    EXPECT_EQ(t->cause, misaligned ? 7u : 6u);
    EXPECT_EQ(t->tval, ADDR + 2);
    EXPECT_EQ(f.rd_mem<uint64_t>(ADDR), 0x1111111111111111u);
    EXPECT_EQ(f.x(3), 99u);
    EXPECT_TRUE(captured_trace_lines().empty());
  }
}

// This address answers neither as RAM nor as a device, and even the failing read is reported as
// cause 7 with the address as tval.
TEST(Amo, ReadFailureIsReportedWithTheStoreCause) {
  intcore_fixture_t f("rv64imac");
  f.x(1) = 0x20000000;  // neither RAM nor a device
  const auto t = f.try_exec(enc_amo(AMOADD, 2, 1, W, 3));
  ASSERT_TRUE(t);
  EXPECT_EQ(t->cause, 7u);
  EXPECT_EQ(t->tval, 0x20000000u);
}

// A store a device performs is not reported: the skip flag must not wait
// for the next RAM store and swallow it.
TEST(Amo, DeviceStoreLeavesNoSkipBehind) {
  intcore_fixture_t f("rv64imac");
  f.sim.dev[0] = 5;
  f.x(1) = DEV;
  f.x(2) = 1;
  f.exec(enc_amo(AMOADD, 2, 1, W, 3));
  EXPECT_EQ(f.sim.dev[0], 6);
  EXPECT_EQ(f.x(3), 5u);
  EXPECT_FALSE(f.sim.skip_store_trace);
  f.x(1) = ADDR;
  f.exec(enc_s(0, 2, 1, 2));
  EXPECT_EQ(f.sim.store_trace.size(), 1u);

  // A device that refuses the store: 7 after the read, no skip left.
  f.sim.dev_writable = false;
  f.x(1) = DEV;
  const auto t = f.try_exec(enc_amo(AMOADD, 2, 1, W, 3));
  ASSERT_TRUE(t);
  EXPECT_EQ(t->cause, 7u);
  EXPECT_FALSE(f.sim.skip_store_trace);
}

// On the E base, registers 16 and above are illegal. rs2 = 16 is noticed only after the load (one
// mem_load line), and memory stays 3. rd = 16 is refused with cause 2 before any access.
TEST(Amo, EBuildChecksRs2OnlyAfterTheLoad) {
  intcore_fixture_t f("rv64emac");
  captured_trace_lines().clear();
  f.sim.trace_enabled = true;
  f.wr_mem<uint32_t>(ADDR, 3);
  f.x(1) = ADDR;
  const auto t = f.try_exec(enc_amo(AMOADD, 16, 1, W, 3));
  ASSERT_TRUE(t);
  EXPECT_EQ(t->cause, 2u);
  EXPECT_EQ(f.rd_mem<uint32_t>(ADDR), 3u);
  EXPECT_EQ(count_trace_lines("mem_load "), 1) << "the load stands";
  EXPECT_FALSE(f.sim.skip_store_trace);
  // rd of 16 and up is refused before the access.
  captured_trace_lines().clear();
  EXPECT_EQ(f.try_exec(enc_amo(AMOADD, 2, 1, W, 16))->cause, 2u);
  EXPECT_TRUE(captured_trace_lines().empty());
}

// On rv32 every doubleword form, LR and SC included, is illegal. Without A even the word form is.
TEST(Amo, DoublewordFormsAreRv64Only) {
  intcore_fixture_t f("rv32imac");
  f.x(1) = ADDR;
  for (uint32_t f5 : {AMOADD, LR, SC, AMOSWAP}) EXPECT_EQ(f.try_exec(enc_amo(f5, 2, 1, D, 3))->cause, 2u);
  intcore_fixture_t g("rv64imc");
  g.x(1) = ADDR;
  EXPECT_EQ(g.try_exec(enc_amo(AMOADD, 2, 1, W, 3))->cause, 2u) << "no A";
}

// The old word 0x80000000 reaches x3 sign-extended, and the swap stores x2's 0.
TEST(Amo, Rv32WordFormsSignExtend) {
  intcore_fixture_t f("rv32imac");
  f.wr_mem<uint32_t>(ADDR, 0x80000000);
  f.x(1) = ADDR;
  f.x(2) = 0;
  f.exec(enc_amo(AMOSWAP, 2, 1, W, 3));
  EXPECT_EQ(f.x(3), 0xffffffff80000000u);
  EXPECT_EQ(f.rd_mem<uint32_t>(ADDR), 0u);
}

// ---- LR/SC ----------------------------------------------------------------------------------

struct lrsc_t : intcore_fixture_t {
  // lr_w puts its result in x3. sc_w seeds x4 with 55, so a returned 0 or 1 proves the SC actually
  // wrote rd.
  lrsc_t(bool misaligned = false) : intcore_fixture_t("rv64imac", "MSU", misaligned) {}
  void lr_w(reg_t addr) {
    x(1) = addr;
    exec(enc_amo(LR, 0, 1, W, 3));
  }
  // rd of the sc.w of x2 at addr.
  reg_t sc_w(reg_t addr, reg_t value) {
    x(1) = addr;
    x(2) = value;
    x(4) = 55;
    exec(enc_amo(SC, 2, 1, W, 4));
    return x(4);
  }
};

// An LR at RAM + 4 reserves RAM to RAM + 0x3f, so an SC at RAM + 0x38 succeeds and the reservation
// resets to ALL. A second SC then fails and leaves memory at 0xabc. RAM + 0x40 lies in the next
// block, so that SC fails.
TEST(LrSc, ReservationCoversThe64ByteBlock) {
  lrsc_t f;
  f.wr_mem<uint32_t>(RAM + 4, 0x80000000);
  f.lr_w(RAM + 4);
  EXPECT_EQ(f.x(3), 0xffffffff80000000u);
  EXPECT_EQ(f.sc_w(RAM + 0x38, 0xabc), 0u);
  EXPECT_EQ(f.rd_mem<uint32_t>(RAM + 0x38), 0xabcu);
  EXPECT_TRUE(f.sim.store_trace.empty()) << "a successful SC's store stays out of the store trace";
  EXPECT_EQ(f.mmu().get_reservation(), ALL);
  EXPECT_EQ(f.sc_w(RAM + 0x38, 0xdef), 1u) << "a second SC fails";
  EXPECT_EQ(f.rd_mem<uint32_t>(RAM + 0x38), 0xabcu);

  f.lr_w(RAM + 4);
  EXPECT_EQ(f.sc_w(RAM + 0x40, 0x123), 1u) << "the next block";
  EXPECT_EQ(f.rd_mem<uint32_t>(RAM + 0x40), 0u);
}

// An SC with no reservation returns 1. A plain store to the reserved address keeps the
// reservation, so the following SC succeeds, and only that plain store enters the trace.
TEST(LrSc, WithoutReservationFailsAndAnInterveningStoreDoesNotBreakIt) {
  lrsc_t f;
  EXPECT_EQ(f.sc_w(RAM + 0x80, 1), 1u);
  f.lr_w(RAM + 0x80);
  f.x(5) = 9;
  f.exec(enc_s(0x80 - 0x80, 5, 1, 2));  // sw x5, 0(x1): plain store to the address
  EXPECT_EQ(f.sc_w(RAM + 0x80, 2), 0u);
  EXPECT_EQ(f.rd_mem<uint32_t>(RAM + 0x80), 2u);
  ASSERT_EQ(f.sim.store_trace.size(), 1u) << "only the plain store";
}

// The forced flag fails an SC that would have succeeded, then clears both the flag and the
// reservation, and prints exactly one trace line. At RAM + 0x200, outside the reserved block, the
// SC fails anyway and the flag is dropped with no line.
TEST(LrSc, ForcedFailure) {
  lrsc_t f;
  f.sim.trace_enabled = true;
  captured_trace_lines().clear();
  f.lr_w(RAM + 0x100);
  f.sim.force_sc_failure = true;
  EXPECT_EQ(f.sc_w(RAM + 0x100, 7), 1u);
  EXPECT_EQ(f.rd_mem<uint32_t>(RAM + 0x100), 0u);
  EXPECT_FALSE(f.sim.force_sc_failure);
  EXPECT_EQ(f.mmu().get_reservation(), ALL);
  EXPECT_EQ(count_trace_lines("The REF is forced to have an SC failure according to the DUT."), 1);

  // Outside the block the flag is cleared silently.
  captured_trace_lines().clear();
  f.lr_w(RAM + 0x100);
  f.sim.force_sc_failure = true;
  EXPECT_EQ(f.sc_w(RAM + 0x200, 7), 1u);
  EXPECT_FALSE(f.sim.force_sc_failure);
  EXPECT_EQ(count_trace_lines("The REF"), 0);
}

// A misaligned SC traps before the block comparison, so the reservation at RAM + 0x100 and the
// forced flag both survive for the next SC.
TEST(LrSc, TrapsBeforeTheBlockTestKeepReservationAndFlag) {
  for (bool misaligned : {false, true}) {
    lrsc_t f(misaligned);
    f.lr_w(RAM + 0x100);
    f.sim.force_sc_failure = true;
    f.x(1) = RAM + 0x102;
    const auto t = f.try_exec(enc_amo(SC, 2, 1, W, 4));
    ASSERT_TRUE(t);
    EXPECT_EQ(t->cause, misaligned ? 7u : 6u);
    EXPECT_TRUE(f.sim.force_sc_failure);
    EXPECT_EQ(f.mmu().get_reservation(), RAM + 0x100);
  }
}

// An LR on a device gives cause 5 and an SC gives cause 7 with the address as tval. Neither the
// word LR nor the doubleword LR fills the load TLB entry for its page.
TEST(LrSc, NotOnDevicesAndNoTlbFill) {
  lrsc_t f;
  f.x(1) = DEV + 8;
  auto t = f.try_exec(enc_amo(LR, 0, 1, W, 3));
  ASSERT_TRUE(t);
  EXPECT_EQ(t->cause, 5u);
  t = f.try_exec(enc_amo(SC, 2, 1, W, 3));
  ASSERT_TRUE(t);
  EXPECT_EQ(t->cause, 7u);
  EXPECT_EQ(t->tval, DEV + 8);

  lrsc_t g;
  g.lr_w(RAM + 0x3000);
  EXPECT_NE(g.mmu().tlb_tag(LOAD, RAM + 0x3000), (RAM + 0x3000) >> 12);
  g.x(1) = RAM + 0x3000;
  g.exec(enc_amo(LR, 0, 1, D, 3));
  EXPECT_NE(g.mmu().tlb_tag(LOAD, RAM + 0x3000), (RAM + 0x3000) >> 12);
}

// On the E base with rd 16, the SC's store lands and the reservation is consumed before the
// illegal-instruction trap.
TEST(LrSc, EBuildScChecksRdAfterTheStore) {
  intcore_fixture_t f("rv64emac");
  f.x(1) = RAM + 0x100;
  f.exec(enc_amo(LR, 0, 1, W, 3));
  f.x(2) = 0x77;
  const auto t = f.try_exec(enc_amo(SC, 2, 1, W, 16));
  ASSERT_TRUE(t);
  EXPECT_EQ(t->cause, 2u);
  EXPECT_EQ(f.rd_mem<uint32_t>(RAM + 0x100), 0x77u);
  EXPECT_EQ(f.mmu().get_reservation(), ALL);
}

// ---- the other access operations --------------------------------------------------------------

TEST(AccessOps, CompareAndSwap) {
  intcore_fixture_t f("rv64imac");
  f.wr_mem<uint32_t>(ADDR, 10);
  EXPECT_EQ(mmu_access::amo_compare_and_swap<uint32_t>(f.hart.get(), ADDR, 11, 20), 10u);
  EXPECT_EQ(f.rd_mem<uint32_t>(ADDR), 10u) << "no match, no store";
  EXPECT_EQ(mmu_access::amo_compare_and_swap<uint32_t>(f.hart.get(), ADDR, 10, 20), 10u);
  EXPECT_EQ(f.rd_mem<uint32_t>(ADDR), 20u);
  EXPECT_TRUE(f.sim.store_trace.empty());
  f.mmu().store<uint32_t>(ADDR, 1);
  EXPECT_EQ(f.sim.store_trace.size(), 1u);

  const mmu_access::u128_t old = {0x1111, 0x2222};
  f.wr_mem<uint64_t>(ADDR + 0x10, old.lo);
  f.wr_mem<uint64_t>(ADDR + 0x18, old.hi);
  EXPECT_EQ(mmu_access::amo_compare_and_swap128(f.hart.get(), ADDR + 0x10, old, {3, 4}), old);
  EXPECT_EQ(f.rd_mem<uint64_t>(ADDR + 0x18), 4u);
  EXPECT_EQ(f.sim.store_trace.size(), 1u);
  EXPECT_FALSE(f.sim.skip_store_trace);
}

// RAM + 0x2011 lies in the 64-byte block RAM + 0x2000 to 0x203f. That whole block is zeroed and
// the byte at 0x2040 is left alone. Each of the 64 bytes yields its own trace line and its own
// write-log entry.
TEST(AccessOps, CbZeroStoresEveryByte) {
  intcore_fixture_t f("rv64imac");
  f.hart->enable_log_commits();
  memset(f.host(RAM + 0x2000), 0xff, 128);
  f.sim.trace_enabled = true;
  captured_trace_lines().clear();
  mmu_access::cbo_zero(f.hart.get(), RAM + 0x2011);
  for (int i = 0; i < 64; i++) EXPECT_EQ(uint8_t(f.host(RAM + 0x2000)[i]), 0) << i;
  EXPECT_EQ(uint8_t(f.host(RAM + 0x2040)[0]), 0xff);
  EXPECT_EQ(count_trace_lines("mem_store"), 64);
  EXPECT_EQ(f.st().mem_write_log.size(), 64u);
}

// This tracer asks only for LOAD ranges, and it records each clean_invalidate call so its
// arguments can be checked.
struct block_tracer_t : memtracer_t {
  bool interested_in_range(reg_t, reg_t, access_type type) override { return type == LOAD; }
  void trace(reg_t, size_t, access_type) override {}
  void clean_invalidate(reg_t addr, size_t bytes, bool clean, bool inval) override {
    calls.push_back({addr, bytes, clean, inval});
  }
  struct call_t {
    reg_t addr;
    size_t bytes;
    bool clean, inval;
  };
  std::vector<call_t> calls;
};

// The tracer receives the address exactly as given, RAM + 0x2008, together with 64 bytes and both
// flags. Memory is not touched. A device address throws a store access fault carrying DEV.
TEST(AccessOps, CleanInvalidateTellsTheTracersAndRefusesDevices) {
  intcore_fixture_t f("rv64imac");
  block_tracer_t tracer;
  f.mmu().register_memtracer(&tracer);
  f.wr_mem<uint64_t>(RAM + 0x2000, 0x1234);
  mmu_access::clean_inval(f.hart.get(), RAM + 0x2008, true, false);
  ASSERT_EQ(tracer.calls.size(), 1u);
  EXPECT_EQ(tracer.calls[0].addr, RAM + 0x2008);
  EXPECT_EQ(tracer.calls[0].bytes, 64u);
  EXPECT_TRUE(tracer.calls[0].clean);
  EXPECT_FALSE(tracer.calls[0].inval);
  EXPECT_EQ(f.rd_mem<uint64_t>(RAM + 0x2000), 0x1234u) << "memory never changes";
  try {
    mmu_access::clean_inval(f.hart.get(), DEV, false, true);
    FAIL();
  } catch (trap_store_access_fault& t) {
    EXPECT_EQ(t.tval, DEV);
  }
}

// 8-byte alignment is not enough: RAM + 8 traps and RAM + 4 traps on store. RAM + 0x10 returns lo
// then hi. With misaligned access allowed, RAM + 8 loads and lo reads 5.
TEST(AccessOps, Float128NeedsSixteenByteAlignment) {
  intcore_fixture_t f("rv64imac");
  try {
    mmu_access::load_float128(f.hart.get(), RAM + 8);
    FAIL();
  } catch (trap_load_address_misaligned& t) {
    EXPECT_EQ(t.tval, RAM + 8);
  }
  f.wr_mem<uint64_t>(RAM + 0x10, 1);
  f.wr_mem<uint64_t>(RAM + 0x18, 2);
  const auto v = mmu_access::load_float128(f.hart.get(), RAM + 0x10);
  EXPECT_EQ(v.lo, 1u);
  EXPECT_EQ(v.hi, 2u);
  EXPECT_THROW(mmu_access::store_float128(f.hart.get(), RAM + 4, v), trap_store_address_misaligned);

  intcore_fixture_t g("rv64imac", "MSU", true);
  g.wr_mem<uint64_t>(RAM + 0x8, 5);
  EXPECT_EQ(mmu_access::load_float128(g.hart.get(), RAM + 8).lo, 5u);
}

// A misaligned shadow-stack load reports a store access fault with the address as tval, not a load
// misalignment.
TEST(AccessOps, ShadowStackAlignment) {
  intcore_fixture_t f("rv64imac");
  try {
    mmu_access::ss_load<uint64_t>(f.hart.get(), RAM + 4);
    FAIL();
  } catch (trap_store_access_fault& t) {
    EXPECT_EQ(t.tval, RAM + 4);
  }
}

}  // namespace
