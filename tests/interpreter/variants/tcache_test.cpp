// The decoded-instruction cache of the fast build on its own: entry choice,
// tags, replacement and flushing.
#include <memory>

#include <gtest/gtest.h>

#include "cpu/tcache.h"

namespace {

Decode record(vaddr_t pc, uint32_t bits) {
  Decode d{};
  d.pc = pc;
  d.snpc = pc + ((bits & 3) == 3 ? 4 : 2);
  d.isa.instr.val = bits;
  return d;
}

class TCache : public ::testing::Test {
 protected:
  std::unique_ptr<DecodedInstrCache> c = std::make_unique<DecodedInstrCache>();
};

TEST_F(TCache, EntryIsPcBits2To14) {
  struct Case {
    vaddr_t pc;
    size_t index;
  } cases[] = {
      {0x80000000, 0},      {0x80000002, 0},      {0x80000004, 1},
      {0x80007ffc, 0x1fff}, {0x80008000, 0},      {0x10000000, 0},
      {0xffffffffffff8006, 1},
  };
  for (const Case &k : cases)
    EXPECT_EQ(DecodedInstrCache::index_of(k.pc), k.index) << std::hex << k.pc;
}

TEST_F(TCache, EmptyUntilFilledAndTaggedByTheFullPc) {
  EXPECT_EQ(c->lookup(0x80000000), nullptr);
  Decode d = record(0x80000000, 0x00150513);  // addi a0, a0, 1
  Decode *in = c->insert(0x80000000, d);
  Decode *hit = c->lookup(0x80000000);
  ASSERT_EQ(hit, in);
  EXPECT_EQ(hit->isa.instr.val, 0x00150513u);
  EXPECT_EQ(hit->snpc, 0x80000004u);
  // Same entry, other pcs: a compressed instruction at pc + 2 and a pc
  // 32 KiB further on are misses.
  EXPECT_EQ(c->lookup(0x80000002), nullptr);
  EXPECT_EQ(c->lookup(0x80008000), nullptr);
}

TEST_F(TCache, InsertReplacesTheSharedEntry) {
  c->insert(0x80000000, record(0x80000000, 0x00150513));
  c->insert(0x80000002, record(0x80000002, 0x0585));  // c.addi a1, 1
  EXPECT_EQ(c->lookup(0x80000000), nullptr);
  ASSERT_NE(c->lookup(0x80000002), nullptr);
  EXPECT_EQ(c->lookup(0x80000002)->isa.instr.val, 0x0585u);
  c->insert(0x80008000, record(0x80008000, 0x00200513));  // li a0, 2
  EXPECT_EQ(c->lookup(0x80000002), nullptr);
  EXPECT_EQ(c->lookup(0x80008000)->isa.instr.val, 0x00200513u);
  // Neighbouring entries are untouched.
  c->insert(0x80000004, record(0x80000004, 0x00000013));
  EXPECT_NE(c->lookup(0x80008000), nullptr);
}

TEST_F(TCache, FlushEmptiesEveryEntryAndKeepsContents) {
  for (vaddr_t pc = 0x80000000; pc < 0x80000000 + 4 * 0x2000; pc += 4)
    c->insert(pc, record(pc, 0x00000013));
  Decode *kept = c->lookup(0x80000010);
  ASSERT_NE(kept, nullptr);
  c->flush();
  for (vaddr_t pc = 0x80000000; pc < 0x80000000 + 4 * 0x2000; pc += 4)
    ASSERT_EQ(c->lookup(pc), nullptr) << std::hex << pc;
  EXPECT_EQ(kept->pc, 0x80000010u);  // the record itself stays
  // Filling after a flush works, also across many flushes.
  for (int i = 0; i < 1000; i++) c->flush();
  c->insert(0x80000010, record(0x80000010, 0x00100073));
  EXPECT_EQ(c->lookup(0x80000010)->isa.instr.val, 0x00100073u);
  EXPECT_EQ(c->lookup(0x80000014), nullptr);
}

}  // namespace
