// The REF trace object: trace lines, the store trace in doubleword form and
// the DUT store check, the trackers and the skip flag.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>

#include "riscv/simif.h"

namespace {

struct triple_t {
  uint64_t addr;
  uint64_t data;
  uint8_t mask;
};

// Normalisation of one store: (paddr, data, len) -> the recorded triple,
// worked by hand from the byte lanes of the doubleword.
struct store_case_t {
  const char* what;
  uint64_t paddr, data;
  int len;
  triple_t want;
};

const store_case_t kStores[] = {
    {"aligned 8 bytes keep every byte", 0x80000008, 0x1122334455667788, 8, {0x80000008, 0x1122334455667788, 0xff}},
    {"aligned 2 bytes cut to 16 bits", 0x80000010, 0xffffffffffff1234, 2, {0x80000010, 0x1234, 0x03}},
    {"1 byte 3 past a boundary lands in lane 3", 0x80000023, 0xab, 1, {0x80000020, 0xab000000, 0x08}},
    {"4 bytes 6 past a boundary keep lanes 6 and 7", 0x80000036, 0xaabbccdd, 4, {0x80000030, 0xccdd000000000000, 0xc0}},
    {"4 bytes in the high half", 0x8000004c, 0x55667788, 4, {0x80000048, 0x5566778800000000, 0xf0}},
    {"1 byte at the last lane", 0x8000005f, 0x1ff, 1, {0x80000058, 0xff00000000000000, 0x80}},
};

TEST(TraceStoreTrace, RecordsEachStoreInDoublewordForm) {
  for (const auto& c : kStores) {
    diff_trace_t t;
    t.cosim_log_mem(diff_trace_t::MEM_STORE, c.paddr, c.data, c.len);
    ASSERT_EQ(t.store_trace.size(), 1u) << c.what;
    EXPECT_EQ(t.store_trace[0].addr, c.want.addr) << c.what;
    EXPECT_EQ(t.store_trace[0].data, c.want.data) << c.what;
    EXPECT_EQ(t.store_trace[0].mask, c.want.mask) << c.what;
  }
}

// dut_store_commit against one recorded store: the DUT's triple and
// whether it matches.
struct commit_case_t {
  const char* what;
  uint64_t paddr, data;
  int len;           // the REF's store
  triple_t dut;      // what the DUT reports
  bool match;
};

const commit_case_t kCommits[] = {
    {"unaligned DUT triple of a byte", 0x80000023, 0x5a, 1, {0x80000023, 0x5a, 0x01}, true},
    {"aligned DUT triple of the same byte", 0x80000023, 0x5a, 1, {0x80000020, 0x5a000000, 0x08}, true},
    {"unaligned half word, DUT data beyond its mask is cut", 0x80000012, 0x7788, 2, {0x80000012, 0xffff7788, 0x03}, true},
    {"aligned DUT data is compared unmasked", 0x80000010, 0x1234, 2, {0x80000010, 0x11234, 0x03}, false},
    {"other mask", 0x80000010, 0x1234, 2, {0x80000010, 0x1234, 0x01}, false},
    {"other address", 0x80000010, 0x1234, 2, {0x80000018, 0x1234, 0x03}, false},
    {"other data", 0x80000008, 0x1122334455667788, 8, {0x80000008, 0x1122334455667789, 0xff}, false},
    {"word 4 past a boundary", 0x8000000c, 0xdeadbeef, 4, {0x8000000c, 0xdeadbeef, 0x0f}, true},
};

TEST(TraceStoreCommit, ComparesTheOldestRecord) {
  for (const auto& c : kCommits) {
    diff_trace_t t;
    t.cosim_log_mem(diff_trace_t::MEM_STORE, c.paddr, c.data, c.len);
    const store_trace_t ref = t.store_trace.front();
    uint64_t a = c.dut.addr, d = c.dut.data;
    uint8_t m = c.dut.mask;
    EXPECT_EQ(t.dut_store_commit(&a, &d, &m), c.match ? 0 : -1) << c.what;
    if (c.match) {
      EXPECT_TRUE(t.store_trace.empty()) << c.what;
      EXPECT_EQ(a, c.dut.addr) << c.what;
    } else {
      // The REF's record comes back and stays; passing it again matches.
      EXPECT_EQ(a, ref.addr) << c.what;
      EXPECT_EQ(d, ref.data) << c.what;
      EXPECT_EQ(m, ref.mask) << c.what;
      ASSERT_EQ(t.store_trace.size(), 1u) << c.what;
      EXPECT_EQ(t.dut_store_commit(&a, &d, &m), 0) << c.what;
      EXPECT_TRUE(t.store_trace.empty()) << c.what;
    }
  }
}

TEST(TraceStoreCommit, EmptyTraceSaysSoAndLeavesTheArguments) {
  diff_trace_t t;
  uint64_t a = 1, d = 2;
  uint8_t m = 3;
  testing::internal::CaptureStdout();
  EXPECT_EQ(t.dut_store_commit(&a, &d, &m), -1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Store commit error: the store trace is empty.\n");
  EXPECT_EQ(a, 1u);
  EXPECT_EQ(d, 2u);
  EXPECT_EQ(m, 3);
}

TEST(TraceStoreCommit, ConsumesInOrder) {
  diff_trace_t t;
  t.cosim_log_mem(diff_trace_t::MEM_STORE, 0x80000000, 1, 8);
  t.cosim_log_mem(diff_trace_t::MEM_STORE, 0x80000008, 2, 8);
  uint64_t a = 0x80000008, d = 2;
  uint8_t m = 0xff;
  EXPECT_EQ(t.dut_store_commit(&a, &d, &m), -1) << "the second store is not the oldest";
  EXPECT_EQ(a, 0x80000000u);
  a = 0x80000000, d = 1, m = 0xff;
  EXPECT_EQ(t.dut_store_commit(&a, &d, &m), 0);
  a = 0x80000008, d = 2, m = 0xff;
  EXPECT_EQ(t.dut_store_commit(&a, &d, &m), 0);
}

TEST(TraceStoreTrace, SkipFlagKeepsOneStoreOutButFeedsTheTrackers) {
  diff_trace_t t;
  t.skip_store_trace = true;
  t.cosim_log_mem(diff_trace_t::MEM_STORE, 0x80000100, 7, 8);
  EXPECT_TRUE(t.store_trace.empty());
  EXPECT_FALSE(t.skip_store_trace);
  EXPECT_TRUE(t.fetch_tracker.contains(0x80000100 >> 3));
  EXPECT_TRUE(t.ptw_tracker.contains(0x80000100 >> 3));
  t.cosim_log_mem(diff_trace_t::MEM_STORE, 0x80000108, 8, 8);
  EXPECT_EQ(t.store_trace.size(), 1u);
  // Other kinds leave the flag alone.
  t.skip_store_trace = true;
  t.cosim_log_mem(diff_trace_t::MEM_INSTR, 0x80000000, 0x13, 8);
  EXPECT_TRUE(t.skip_store_trace);
}

TEST(TraceStoreTrace, BoundedDroppingTheOldest) {
  diff_trace_t t;
  const size_t n = diff_trace_t::STORE_TRACE_LIMIT + 10;
  for (size_t i = 0; i < n; i++) t.cosim_log_mem(diff_trace_t::MEM_STORE, 0x80000000, i, 4);
  EXPECT_EQ(t.store_trace.size(), diff_trace_t::STORE_TRACE_LIMIT);
  EXPECT_EQ(t.store_trace.front().data, 10u);
  EXPECT_EQ(t.store_trace.back().data, n - 1);
  EXPECT_EQ(t.store_trace_dropped, 10u);
}

TEST(TraceTrackers, FetchAndPageWalkHits) {
  diff_trace_t t;
  // A 4-byte store 6 past a boundary enters only its first byte's doubleword.
  t.cosim_log_mem(diff_trace_t::MEM_STORE, 0x80000106, 0, 4);
  EXPECT_TRUE(t.fetch_tracker.contains(0x80000100 >> 3));
  EXPECT_FALSE(t.fetch_tracker.contains(0x80000108 >> 3));
  EXPECT_FALSE(t.fetch_tracker.contains(0x800000f8 >> 3));

  // Fetch at a boundary: only that doubleword.
  t.cosim_log_mem(diff_trace_t::MEM_INSTR, 0x80000108, 0, 8);
  EXPECT_FALSE(t.fetch_tracker.hit);
  // Fetch 4 past a boundary reaches the next doubleword too.
  t.cosim_log_mem(diff_trace_t::MEM_INSTR, 0x800000fc, 0, 8);
  EXPECT_TRUE(t.fetch_tracker.hit);
  EXPECT_FALSE(t.ptw_tracker.hit);

  t.cosim_log_mem(diff_trace_t::MEM_PTW, 0x80000100, 0, 8);
  EXPECT_TRUE(t.ptw_tracker.hit);
  // Loads and unknown kinds touch nothing.
  diff_trace_t u;
  u.cosim_log_mem(diff_trace_t::MEM_LOAD, 0x80000000, 0, 8);
  u.cosim_log_mem(9, 0x80000000, 0, 8);
  EXPECT_TRUE(u.store_trace.empty());
  EXPECT_TRUE(u.fetch_tracker.empty());
}

// The trackers against a plain set of stored doublewords (the model): a
// doubleword stored to is always found, whatever else was stored; while the
// stored pages fit the tracker's exact table, nothing else is.
TEST(TraceTrackers, NeverMissAStoredDoublewordWhateverTheFootprint) {
  store_tracker_t t;
  std::set<uint64_t> stored;
  auto store = [&](uint64_t addr) {
    t.note_store(addr);
    stored.insert(addr >> 3);
  };
  // A few pages, within the exact table: exactly the stored doublewords.
  const uint64_t code = 0x80000000;
  store(code + 0x10);
  store(code + 0x7ff);
  store(0x80003ff8);
  for (uint64_t key = code >> 3; key < (0x80004000 >> 3); key++)
    ASSERT_EQ(t.contains(key), stored.count(key) == 1) << std::hex << (key << 3);
  // An 8-byte access 4 past a boundary reaches the stored doubleword next to it.
  EXPECT_TRUE(t.touches(code + 0xc));
  EXPECT_FALSE(t.touches(code + 0x18));

  // Far more pages than the exact table holds, two doublewords in each, in
  // an order that makes pages share table entries: none is ever lost.
  const uint64_t data = 0x80100000;
  const uint64_t pages = 4 * store_tracker_t::EXACT_PAGES + 3;
  for (uint64_t round = 0; round < 2; round++)
    for (uint64_t i = 0; i < pages; i++) store(data + (i * 7919 % pages) * 4096 + round * 0x808);
  for (uint64_t key : stored) ASSERT_TRUE(t.contains(key)) << std::hex << (key << 3);
  // Pages never stored to stay clean, next to and far from the stored ones.
  for (uint64_t page : {data + pages * 4096, data - 4096, uint64_t(0x80004000), uint64_t(0x1000),
                        uint64_t(0x7fffffff000)})
    for (uint64_t off = 0; off < 4096; off += 8)
      ASSERT_FALSE(t.contains((page + off) >> 3)) << std::hex << page + off;

  t.hit = true;
  t.clear();
  EXPECT_TRUE(t.empty());
  EXPECT_FALSE(t.hit);
  for (uint64_t key : stored) ASSERT_FALSE(t.contains(key)) << std::hex << (key << 3);
  // After emptying, the tracker is exact again.
  t.note_store(code + 0x40);
  EXPECT_TRUE(t.contains((code + 0x40) >> 3));
  EXPECT_FALSE(t.contains((code + 0x48) >> 3));
}

TEST(TraceTrackers, HostWritesGetTheirLineOnly) {
  diff_trace_t t;
  t.skip_store_trace = true;
  t.host_write = true;
  t.cosim_log_mem(diff_trace_t::MEM_STORE, 0x80000100, 7, 8);
  EXPECT_TRUE(t.store_trace.empty());
  EXPECT_TRUE(t.fetch_tracker.empty());
  EXPECT_TRUE(t.ptw_tracker.empty());
  EXPECT_TRUE(t.skip_store_trace) << "the one-shot flag waits for the guest's next store";
  t.host_write = false;
  t.cosim_log_mem(diff_trace_t::MEM_STORE, 0x80000100, 7, 8);
  EXPECT_TRUE(t.store_trace.empty());
  EXPECT_FALSE(t.skip_store_trace);
  EXPECT_TRUE(t.fetch_tracker.contains(0x80000100 >> 3));
}

TEST(TraceLines, FormatsAndSwitch) {
  diff_trace_t t;
  testing::internal::CaptureStderr();
  t.cosim_log("pc = 0x%lx inst 0x%x", 0x80000000ul, 0x13u);
  t.cosim_log_mem(diff_trace_t::MEM_STORE, 0x80000010, 5, 4);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "no lines while the trace is off";
  EXPECT_EQ(t.store_trace.size(), 1u) << "the store trace is fed all the same";

  t.trace_enabled = true;
  testing::internal::CaptureStderr();
  t.cosim_log("pc = 0x%lx inst 0x%x", 0x80000000ul, 0x13u);
  t.cosim_log_mem(diff_trace_t::MEM_INSTR, 0x80000000, 0x13, 8);
  t.cosim_log_mem(diff_trace_t::MEM_LOAD, 0x80000008, 0x1, 8);
  t.cosim_log_mem(diff_trace_t::MEM_STORE, 0x80000010, 0xff, 1);
  t.cosim_log_mem(diff_trace_t::MEM_PTW, 0x80002000, 0x2001, 8);
  t.cosim_log_mem(7, 0x1, 0x2, 4);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "[Kestin] pc = 0x80000000 inst 0x13\n"
            "[Kestin] mem_instr addr: 0x80000000, data: 0x0000000000000013, len: 8\n"
            "[Kestin] mem_load  addr: 0x80000008, data: 0x0000000000000001, len: 8\n"
            "[Kestin] mem_store addr: 0x80000010, data: 0x00000000000000ff, len: 1\n"
            "[Kestin] mem_ptw   addr: 0x80002000, data: 0x0000000000002001, len: 8\n"
            "[Kestin] mem_unknown addr: 0x1, data: 0x0000000000000002, len: 4\n");
}

}  // namespace
