// PLIC through the bus: priorities, enables, thresholds, claim and
// completion across contexts, and the external-interrupt bits of the harts.
#include <gtest/gtest.h>

#include "platform_fixture.h"
#include "riscv/devices.h"
#include "isa_bits.h"

namespace {

using namespace isa_bits;

constexpr reg_t PRIORITY = PLIC_BASE;
constexpr reg_t PENDING = PLIC_BASE + 0x1000;
reg_t enable(unsigned ctx) { return PLIC_BASE + 0x2000 + 0x80 * ctx; }
reg_t threshold(unsigned ctx) { return PLIC_BASE + 0x200000 + 0x1000 * ctx; }
reg_t claim(unsigned ctx) { return threshold(ctx) + 4; }

// Hart 0 with S (contexts 0 machine, 1 supervisor), hart 1 without S
// (context 2), hart 2 with S (contexts 3, 4).
struct PlicTest : ::testing::Test {
  PlicTest() : p({{0}, {1, "rv64imac", "MU"}, {2}}), plic(&p.sim, 40) { bus.add_device(PLIC_BASE, &plic); }
  uint32_t load(reg_t addr, bool* ok = nullptr) { return uint32_t(load_le(bus, addr, 4, ok)); }
  bool store(reg_t addr, uint32_t val) { return store_le(bus, addr, 4, val); }

  platform_t p;
  plic_t plic;
  bus_t bus;
};

TEST(PlicSizes, NdevGivesTheTableSizes) {
  platform_t p;
  struct {
    uint32_t ndev, ids, words;
  } cases[] = {{0, 1, 1}, {31, 32, 1}, {32, 33, 2}, {1023, 1024, 32}};
  for (const auto& c : cases) {
    plic_t plic(&p.sim, c.ndev);
    EXPECT_EQ(plic.get_num_ids(), c.ids);
    EXPECT_EQ(plic.get_num_ids_word(), c.words);
  }
}

TEST_F(PlicTest, ContextsPerHart) { EXPECT_EQ(plic.num_contexts(), 5u); }

TEST_F(PlicTest, ClaimCompleteAndLevel) {
  ASSERT_TRUE(store(PRIORITY + 4 * 1, 1));
  ASSERT_TRUE(store(enable(0), 0xffffffff));
  EXPECT_EQ(load(enable(0)), 0xfffffffeu);  // source 0 cannot be enabled
  EXPECT_FALSE(p.mip(0) & MIP_MEIP);
  plic.set_interrupt_level(1, 1);
  EXPECT_TRUE(p.mip(0) & MIP_MEIP);
  EXPECT_EQ(load(PENDING), 0x2u);
  EXPECT_EQ(load(claim(0)), 1u);
  EXPECT_FALSE(p.mip(0) & MIP_MEIP);
  EXPECT_EQ(load(claim(0)), 0u);  // claimed already
  ASSERT_TRUE(store(claim(0), 1));
  EXPECT_TRUE(p.mip(0) & MIP_MEIP);  // the line is still high
  plic.set_interrupt_level(1, 0);
  EXPECT_FALSE(p.mip(0) & MIP_MEIP);
  EXPECT_EQ(load(PENDING), 0u);
}

TEST_F(PlicTest, PriorityOrderAndThreshold) {
  ASSERT_TRUE(store(enable(0), 0x3c));  // sources 2..5
  for (uint32_t id : {2, 3, 4, 5}) ASSERT_TRUE(store(PRIORITY + 4 * id, 2));
  ASSERT_TRUE(store(PRIORITY + 4 * 4, 0x13));  // stored as 3
  EXPECT_EQ(load(PRIORITY + 4 * 4), 3u);
  for (uint32_t id : {5, 3, 2}) plic.set_interrupt_level(id, 1);
  EXPECT_EQ(load(claim(0)), 2u);  // equal priorities: the lowest number
  plic.set_interrupt_level(4, 1);
  EXPECT_EQ(load(claim(0)), 4u);  // priority 3 wins
  EXPECT_EQ(load(claim(0)), 3u);
  EXPECT_EQ(load(claim(0)), 5u);
  EXPECT_EQ(load(claim(0)), 0u);

  // Threshold 5 against priorities 5 and 6.
  platform_t q;
  plic_t plic2(&q.sim, 31);
  bus_t b2;
  b2.add_device(PLIC_BASE, &plic2);
  ASSERT_TRUE(store_le(b2, threshold(0), 4, 0x25));
  EXPECT_EQ(load_le(b2, threshold(0), 4), 5u);
  ASSERT_TRUE(store_le(b2, PRIORITY + 4 * 7, 4, 5));
  ASSERT_TRUE(store_le(b2, enable(0), 4, 1u << 7));
  plic2.set_interrupt_level(7, 1);
  EXPECT_FALSE(q.mip(0) & MIP_MEIP);
  EXPECT_EQ(load_le(b2, claim(0), 4), 0u);
  // A new priority counts from the next time the source becomes pending.
  ASSERT_TRUE(store_le(b2, PRIORITY + 4 * 7, 4, 6));
  EXPECT_FALSE(q.mip(0) & MIP_MEIP);
  plic2.set_interrupt_level(7, 1);
  EXPECT_TRUE(q.mip(0) & MIP_MEIP);
  // Lowering the threshold raises the interrupt at once.
  plic2.set_interrupt_level(7, 0);
  ASSERT_TRUE(store_le(b2, PRIORITY + 4 * 7, 4, 1));
  plic2.set_interrupt_level(7, 1);
  EXPECT_FALSE(q.mip(0) & MIP_MEIP);
  ASSERT_TRUE(store_le(b2, threshold(0), 4, 0));
  EXPECT_TRUE(q.mip(0) & MIP_MEIP);
}

TEST_F(PlicTest, FirstEnabledContextTakesTheSource) {
  ASSERT_TRUE(store(PRIORITY + 4 * 3, 1));
  ASSERT_TRUE(store(enable(4), 1u << 3));  // supervisor context of hart 2
  ASSERT_TRUE(store(enable(2), 1u << 3));  // machine context of hart 1
  plic.set_interrupt_level(3, 1);
  EXPECT_TRUE(p.mip(1) & MIP_MEIP);
  EXPECT_FALSE(p.mip(2) & MIP_SEIP);
  EXPECT_EQ(load(claim(4)), 0u);
  EXPECT_EQ(load(claim(2)), 3u);

  // A supervisor context drives SEIP.
  ASSERT_TRUE(store(PRIORITY + 4 * 33, 2));
  ASSERT_TRUE(store(enable(1) + 4, 1u << 1));  // source 33 in word 1
  plic.set_interrupt_level(33, 1);
  EXPECT_TRUE(p.mip(0) & MIP_SEIP);
  EXPECT_FALSE(p.mip(0) & MIP_MEIP);
  EXPECT_EQ(load(PENDING + 4), 0x2u);
  EXPECT_EQ(load(claim(1)), 33u);
  EXPECT_FALSE(p.mip(0) & MIP_SEIP);
}

TEST_F(PlicTest, EnableChangesAndCompletions) {
  ASSERT_TRUE(store(PRIORITY + 4 * 6, 4));
  plic.set_interrupt_level(6, 1);  // no context has it yet
  EXPECT_FALSE(p.mip(0) & MIP_MEIP);
  ASSERT_TRUE(store(enable(0), 1u << 6));  // enabling a high line makes it pending
  EXPECT_TRUE(p.mip(0) & MIP_MEIP);
  EXPECT_EQ(load(claim(0)), 6u);
  // Completion from a context that has the source disabled changes nothing.
  ASSERT_TRUE(store(claim(2), 6));
  EXPECT_FALSE(p.mip(0) & MIP_MEIP);
  ASSERT_TRUE(store(claim(0), 0xffffffff));  // past the sources
  EXPECT_FALSE(p.mip(0) & MIP_MEIP);
  // Disabling drops pending and claimed; enabling again sees the line.
  ASSERT_TRUE(store(enable(0), 0));
  EXPECT_EQ(load(PENDING), 0u);
  ASSERT_TRUE(store(enable(0), 1u << 6));
  EXPECT_TRUE(p.mip(0) & MIP_MEIP);
  EXPECT_EQ(load(claim(0)), 6u);
}

TEST_F(PlicTest, RegisterMapEdges) {
  bool ok = false;
  // Source 0, sources past ndev, the pending area: read 0, writes ignored.
  EXPECT_TRUE(store(PRIORITY, 7));
  EXPECT_EQ(load(PRIORITY), 0u);
  EXPECT_TRUE(store(PRIORITY + 4 * 41, 7));
  EXPECT_EQ(load(PRIORITY + 4 * 41), 0u);
  EXPECT_TRUE(store(PENDING, 0xffffffff));
  EXPECT_EQ(load(PENDING), 0u);
  EXPECT_EQ(load(PENDING + 8), 0u);  // word 2 is past the 2 words of 41 ids
  EXPECT_TRUE(store(enable(0) + 8, 0xffffffff));
  EXPECT_EQ(load(enable(0) + 8), 0u);
  // Contexts that do not exist.
  load(enable(5), &ok);
  EXPECT_FALSE(ok);
  EXPECT_FALSE(store(enable(5), 1));
  load(threshold(5), &ok);
  EXPECT_FALSE(ok);
  EXPECT_FALSE(store(claim(5), 1));
  // Other offsets of a context block read 0 and refuse writes.
  EXPECT_EQ(load(threshold(0) + 8, &ok), 0u);
  EXPECT_TRUE(ok);
  EXPECT_FALSE(store(threshold(0) + 8, 1));
  // Past the window and odd lengths.
  load(PLIC_BASE + 0x1000000, &ok);
  EXPECT_FALSE(ok);
  uint8_t b[8] = {};
  EXPECT_FALSE(bus.load(PRIORITY, 2, b));
  EXPECT_FALSE(bus.store(PRIORITY, 1, b));
  // 8 bytes: two words.
  ASSERT_TRUE(store_le(bus, PRIORITY + 4, 8, 0x0000000500000003u));
  EXPECT_EQ(load(PRIORITY + 4), 3u);
  EXPECT_EQ(load(PRIORITY + 8), 5u);
  EXPECT_EQ(load_le(bus, PRIORITY + 4, 8), 0x0000000500000003u);
}

}  // namespace
