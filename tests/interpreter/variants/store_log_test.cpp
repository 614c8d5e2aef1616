// The store log, in each build that has it: every guest RAM write records
// the doublewords it changes while the switch is on; a restore writes them
// back newest first and queues one 8-byte store record for each.
#include <cstring>

#include "memory/store_log.h"
#include "variant_fixture.h"

namespace variants {
namespace {

class StoreLog : public Variant {
 protected:
  void SetUp() override {
    Variant::SetUp();
    cosim_store_log_reset();
    // A known pattern in the first 64 bytes of RAM.
    for (int i = 0; i < 8; i++) set_ram64(kRamBase + 8 * i, 0x0101010101010101ULL * (i + 1));
    drain_store_queue();
  }
  void enable(bool on) {
    DynamicConfig c{false, false, on};
    update_dynamic_config(&c);
  }
  void snapshot(uint8_t (&out)[64]) { memcpy(out, guest_to_host(kRamBase), 64); }
};

struct Store {
  uint64_t off;
  int len;
  uint64_t value;
};

// Each case: stores made with the log on; the restore must bring the first
// 64 bytes of RAM back exactly, queueing one record per doubleword touched
// (two for a store that crosses a doubleword boundary).
struct RestoreCase {
  const char *name;
  std::vector<Store> stores;
  size_t records;
};

TEST_F(StoreLog, RestoreUndoesEveryByteWritten) {
  const RestoreCase cases[] = {
      {"aligned doubleword", {{0x8, 8, 0x1122334455667788}}, 1},
      {"two stores to one doubleword", {{0x10, 8, 0xaaaa}, {0x10, 8, 0xbbbb}}, 2},
      {"word in the upper half", {{0x1c, 4, 0xdeadbeef}}, 1},
      {"byte anywhere in the doubleword", {{0x23, 1, 0x5a}}, 1},
      {"misaligned doubleword", {{0x0c, 8, 0xf0e0d0c0b0a09080}}, 2},
      {"halfword across a boundary", {{0x2f, 2, 0x7766}}, 2},
      {"word ending at a boundary", {{0x34, 4, 0x01020304}}, 1},
  };
  for (const RestoreCase &c : cases) {
    SCOPED_TRACE(c.name);
    uint8_t before[64], after[64];
    snapshot(before);
    enable(true);
    for (const Store &s : c.stores)
      ASSERT_EQ(raised_by([&] {
                  paddr_write(kRamBase + s.off, s.len, s.value, MODE_M, kRamBase + s.off);
                }),
                0);
    enable(false);
    drain_store_queue();
    cosim_store_log_restore();
    snapshot(after);
    EXPECT_EQ(memcmp(before, after, 64), 0);
    std::vector<store_commit_t> q = drain_store_queue();
    EXPECT_EQ(q.size(), c.records);
    for (size_t i = 0; i < q.size(); i++) {
      EXPECT_EQ(q[i].addr % 8, 0u);
      EXPECT_EQ(q[i].mask, 0xff);
      // The oldest record of a doubleword (queued last) holds what RAM
      // ends with.
      bool last = true;
      for (size_t j = i + 1; j < q.size(); j++) last = last && q[j].addr != q[i].addr;
      if (last) {
        EXPECT_EQ(q[i].data, ram64(q[i].addr));
      }
    }
    EXPECT_TRUE(store_log_stack_empty());
  }
}

TEST_F(StoreLog, RecordsHoldTheOldDoublewordNewestFirst) {
  enable(true);
  paddr_write(kRamBase + 0x14, 4, 0x99999999, MODE_M, 0);   // doubleword 0x10
  paddr_write(kRamBase + 0x21, 1, 0x77, MODE_M, 0);         // doubleword 0x20
  paddr_write(kRamBase + 0x14, 4, 0x12345678, MODE_M, 0);   // 0x10 again
  store_log_t r = store_log_stack_top();
  EXPECT_EQ(r.addr, kRamBase + 0x10);
  EXPECT_EQ(r.data, 0x9999999903030303ULL);  // value after the first store
  drain_store_queue();
  cosim_store_log_restore();
  std::vector<store_commit_t> q = drain_store_queue();
  ASSERT_EQ(q.size(), 3u);
  EXPECT_EQ(q[0].addr, kRamBase + 0x10);
  EXPECT_EQ(q[0].data, 0x9999999903030303ULL);
  EXPECT_EQ(q[1].addr, kRamBase + 0x20);
  EXPECT_EQ(q[1].data, 0x0505050505050505ULL);
  EXPECT_EQ(q[2].addr, kRamBase + 0x10);
  EXPECT_EQ(q[2].data, 0x0303030303030303ULL);
  EXPECT_EQ(ram64(kRamBase + 0x10), 0x0303030303030303ULL);
}

TEST_F(StoreLog, WritesThatAreNotRecorded) {
  uint8_t before[64], after[64];
  // Switch off: nothing recorded, and restoring an empty log does nothing.
  paddr_write(kRamBase, 8, 0xffff, MODE_M, 0);
  EXPECT_TRUE(store_log_stack_empty());
  snapshot(before);
  drain_store_queue();
  cosim_store_log_restore();
  snapshot(after);
  EXPECT_EQ(memcmp(before, after, 64), 0);
  EXPECT_TRUE(drain_store_queue().empty());

  enable(true);
  // A store that faults in its checks records nothing.
  EXPECT_EQ(raised_by([] { paddr_write(kRamBase + kRamSize, 8, 1, MODE_M, 0); }), EX_SAF);
  EXPECT_EQ(raised_by([] { paddr_write(0x40000000, 8, 1, MODE_M, 0); }), EX_SAF);
  // Nor do the REF API's memory copies.
  uint64_t w = 0x4242;
  cosim_memcpy(kRamBase + 0x8, &w, 8, COSIM_TO_REF);
  cosim_memcpy_init(kRamBase + 0x10, &w, 8, COSIM_TO_REF);
  EXPECT_TRUE(store_log_stack_empty());
  // A device store records nothing either.
  paddr_write(kClint + 0x4000, 8, 5, MODE_M, kClint + 0x4000);
  EXPECT_TRUE(store_log_stack_empty());
}

TEST_F(StoreLog, ResetDropsRecordsWithoutTouchingMemory) {
  enable(true);
  paddr_write(kRamBase, 8, 0xabcdef, MODE_M, 0);
  ASSERT_FALSE(store_log_stack_empty());
  cosim_store_log_reset();
  EXPECT_TRUE(store_log_stack_empty());
  EXPECT_EQ(ram64(kRamBase), 0xabcdefULL);
  // Switching the log off keeps what it holds.
  paddr_write(kRamBase, 8, 0x1, MODE_M, 0);
  enable(false);
  paddr_write(kRamBase, 8, 0x2, MODE_M, 0);
  cosim_store_log_restore();
  EXPECT_EQ(ram64(kRamBase), 0xabcdefULL);
}

}  // namespace
}  // namespace variants
