// CLINT registers through the bus: software interrupts, timer compare
// values and the timer, and the pending bits they drive on the harts.
#include <gtest/gtest.h>

#include "platform_fixture.h"
#include "riscv/devices.h"
#include "isa_bits.h"

namespace {

using namespace isa_bits;

constexpr reg_t MSIP = CLINT_BASE;
constexpr reg_t MTIMECMP = CLINT_BASE + 0x4000;
constexpr reg_t MTIME = CLINT_BASE + 0xbff8;

struct ClintTest : ::testing::Test {
  ClintTest() : p({{0}, {1}}), clint(&p.sim, clint_t::FREQ_HZ, false) {
    bus.add_device(CLINT_BASE, &clint);
  }
  uint64_t load(reg_t addr, size_t len, bool* ok = nullptr) { return load_le(bus, addr, len, ok); }
  bool store(reg_t addr, size_t len, uint64_t val) { return store_le(bus, addr, len, val); }

  platform_t p;
  clint_t clint;
  bus_t bus;
};

TEST_F(ClintTest, TimerInterruptFollowsCompareAndTime) {
  // MTIME 0 is not below the compare value 0.
  EXPECT_TRUE(p.mip(0) & MIP_MTIP);
  EXPECT_TRUE(p.mip(1) & MIP_MTIP);
  ASSERT_TRUE(store(MTIMECMP, 8, ~0ull));
  EXPECT_FALSE(p.mip(0) & MIP_MTIP);
  EXPECT_TRUE(p.mip(1) & MIP_MTIP);
  ASSERT_TRUE(store(MTIME, 8, ~0ull));
  EXPECT_TRUE(p.mip(0) & MIP_MTIP);
  EXPECT_EQ(p.time(0), ~0ull);
  EXPECT_EQ(p.time(1), ~0ull);

  ASSERT_TRUE(store(MTIME, 8, 100));
  ASSERT_TRUE(store(MTIMECMP + 8, 8, 105));
  EXPECT_FALSE(p.mip(1) & MIP_MTIP);
  clint.tick(4);
  EXPECT_FALSE(p.mip(1) & MIP_MTIP);
  EXPECT_EQ(p.time(1), 104u);
  clint.tick(1);
  EXPECT_TRUE(p.mip(1) & MIP_MTIP);
  EXPECT_EQ(load(MTIME, 8), 105u);  // loads and stores add no ticks
}

TEST_F(ClintTest, TicksAccumulate) {
  clint.tick(5);
  clint.tick(5);
  EXPECT_EQ(load(MTIME, 8), 10u);
  EXPECT_EQ(clint.get_mtime(), 10u);
}

TEST_F(ClintTest, SoftwareInterrupt) {
  ASSERT_TRUE(store(MSIP, 4, 1));
  EXPECT_TRUE(p.mip(0) & MIP_MSIP);
  EXPECT_FALSE(p.mip(1) & MIP_MSIP);
  EXPECT_EQ(load(MSIP, 4), 1u);
  ASSERT_TRUE(store(MSIP + 4, 4, 3));  // bit 0 counts
  EXPECT_TRUE(p.mip(1) & MIP_MSIP);
  EXPECT_EQ(load(MSIP, 8), 0x0000000100000001u);  // two harts' words
  ASSERT_TRUE(store(MSIP, 4, 0));
  EXPECT_FALSE(p.mip(0) & MIP_MSIP);
  // Unaligned: succeeds, changes nothing.
  ASSERT_TRUE(store(MSIP + 1, 1, 1));
  EXPECT_FALSE(p.mip(0) & MIP_MSIP);
  // An 8-byte store writes two harts.
  ASSERT_TRUE(store(MSIP, 8, 0x0000000000000001u));
  EXPECT_TRUE(p.mip(0) & MIP_MSIP);
  EXPECT_FALSE(p.mip(1) & MIP_MSIP);
  // A hart that does not exist: reads 0, writes ignored.
  ASSERT_TRUE(store(MSIP + 4 * 9, 4, 1));
  EXPECT_EQ(load(MSIP + 4 * 9, 4), 0u);
}

TEST_F(ClintTest, BytePlacementInsideRegisters) {
  ASSERT_TRUE(store(MTIME, 8, 0x1122334455667788u));
  EXPECT_EQ(load(MTIME + 4, 4), 0x11223344u);
  EXPECT_EQ(load(MTIME + 7, 2), 0x8811u);  // byte 7, then byte 0
  ASSERT_TRUE(store(MTIMECMP, 8, 0xaaaaaaaabbbbbbbbu));
  ASSERT_TRUE(store(MTIMECMP + 4, 4, 0x12345678u));
  EXPECT_EQ(load(MTIMECMP, 8), 0x12345678bbbbbbbbu);
  EXPECT_EQ(clint.get_mtimecmp().at(0), 0x12345678bbbbbbbbu);
  ASSERT_TRUE(store(MTIMECMP + 1, 1, 0x00));
  EXPECT_EQ(load(MTIMECMP, 8), 0x12345678bbbb00bbu);
  // A compare value of a hart that does not exist.
  ASSERT_TRUE(store(MTIMECMP + 8 * 5, 8, 42));
  EXPECT_EQ(load(MTIMECMP + 8 * 5, 8), 0u);
}

TEST_F(ClintTest, WindowEdges) {
  bool ok = false;
  EXPECT_EQ(load(CLINT_BASE + 0xc0000 - 8, 8, &ok), 0u);
  EXPECT_TRUE(ok);
  load(CLINT_BASE + 0xc0000 - 4, 8, &ok);
  EXPECT_FALSE(ok);
  EXPECT_TRUE(store(CLINT_BASE + 0xc000, 4, 1));
  EXPECT_FALSE(store(CLINT_BASE + 0xc0000, 1, 1));
  uint8_t sixteen[16] = {};
  EXPECT_FALSE(bus.load(MTIME, 16, sixteen));
  EXPECT_FALSE(bus.store(MTIME, 16, sixteen));
}

}  // namespace
