// The chunk pool's group hand-over between the reader and the checker.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "fpga/mempool.h"

namespace {

constexpr size_t kChunk = 64;  // small chunks: the hand-over does not depend on their size

// Producer side: take a chunk, stamp it with its sequence number, file it.
bool file_packet(MemoryIdxPool& pool, uint8_t seq, uint64_t* chunk_index = nullptr) {
  uint64_t index = 0;
  uint8_t* chunk = pool.get_free_chunk(&index);
  EXPECT_NE(chunk, nullptr);
  if (chunk == nullptr) return false;
  chunk[0] = seq;
  if (chunk_index) *chunk_index = index;
  return pool.write_free_chunk(seq, index);
}

// Consumer side: the sequence numbers of the next `n` packets, in order.
std::vector<int> take(MemoryIdxPool& pool, int n) {
  std::vector<int> seen;
  for (int i = 0; i < n; i++) {
    uint8_t* chunk = pool.read_busy_chunk();
    if (chunk == nullptr) break;
    seen.push_back(chunk[0]);
    pool.set_free_chunk();
  }
  return seen;
}

std::vector<int> iota(int from, int n) {
  std::vector<int> v;
  for (int i = 0; i < n; i++) v.push_back((from + i) % 256);
  return v;
}

TEST(Pool, OutOfOrderPacketsAreTakenInSequenceOrderOnceTheGroupIsFull) {
  MemoryIdxPool pool(kChunk);
  file_packet(pool, 1);
  file_packet(pool, 0);
  for (int s = 2; s < 255; s++) file_packet(pool, uint8_t(s));
  EXPECT_FALSE(pool.check_group()) << "no start before 256 packets";
  file_packet(pool, 255);
  EXPECT_TRUE(pool.check_group());
  pool.end_stream();  // no group follows: the last hand-over does not wait
  ASSERT_TRUE(pool.wait_mempool_start());
  EXPECT_EQ(take(pool, 256), iota(0, 256));
}

TEST(Pool, CursorAndGroupsWrapAfter4096Packets) {
  std::atomic<bool> running{true};
  MemoryIdxPool pool(kChunk, &running);
  constexpr int kGroups = 18;
  std::vector<uint64_t> first_chunk(kGroups);
  std::thread reader([&] {
    for (int g = 0; g < kGroups; g++)
      for (int s = 0; s < 256; s++) file_packet(pool, uint8_t(s), s == 0 ? &first_chunk[g] : nullptr);
    pool.end_stream();
  });
  ASSERT_TRUE(pool.wait_mempool_start());
  std::vector<uint64_t> first_record(kGroups);
  bool in_order = true;
  for (int g = 0; g < kGroups; g++) {
    for (int s = 0; s < 256; s++) {
      uint8_t* chunk = pool.read_busy_chunk();
      ASSERT_NE(chunk, nullptr);
      if (s == 0) first_record[g] = pool.current_record_index();
      in_order = in_order && chunk[0] == s;
      pool.set_free_chunk();
    }
  }
  reader.join();
  EXPECT_TRUE(in_order);
  EXPECT_TRUE(pool.drained());
  for (int g = 0; g < kGroups; g++) {
    EXPECT_EQ(first_chunk[g], uint64_t(256 * (g % 16))) << "group " << g;
    EXPECT_EQ(first_record[g], uint64_t(256 * (g % 16))) << "group " << g;
  }
}

TEST(Pool, DuplicatedOrLostPacketLeavesAnEmptyRecord) {
  struct Case {
    const char* what;
    std::vector<int> sequence;
    int readable;  // records taken before the empty one
  };
  std::vector<int> dup = iota(0, 256);
  dup.insert(dup.begin() + 6, 5);  // 5 twice: the group completes at 254
  dup.pop_back();
  std::vector<int> lost = iota(0, 256);
  lost.erase(lost.begin() + 5);  // 5 never comes; the next round's 0 completes the group
  lost.push_back(0);
  const Case cases[] = {{"5 received twice", dup, 255}, {"5 lost", lost, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryIdxPool pool(kChunk);
    for (int s : c.sequence) file_packet(pool, uint8_t(s));
    ASSERT_TRUE(pool.check_group()) << "256 packets complete the group";
    testing::internal::CaptureStdout();
    const std::vector<int> seen = take(pool, 256);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(int(seen.size()), c.readable);
    EXPECT_NE(out.find("An attempt was made to read the block of free " +
                       std::to_string(c.readable) + "\n"),
              std::string::npos)
        << out;
  }
}

TEST(Pool, ReaderStopsOnceThirteenCompleteGroupsAreNotGivenBack) {
  std::atomic<bool> running{true};
  MemoryIdxPool pool(kChunk, &running);
  std::atomic<int> filed{0};
  std::thread reader([&] {
    for (int i = 0; i < 14 * 256 - 1; i++) {  // stop short of completing group 14
      if (!file_packet(pool, uint8_t(i))) return;
      filed++;
    }
  });
  // The 13th group is filed, then the reader waits: fewer than 2 groups free.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (filed.load() < 13 * 256 - 1 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(filed.load(), 13 * 256 - 1) << "the last packet of group 13 waits for a free group";
  EXPECT_EQ(pool.free_group_count(), 1u);
  // The checker gives one group back: the reader goes on and fills group 14.
  ASSERT_TRUE(pool.wait_mempool_start());
  EXPECT_EQ(take(pool, 256), iota(0, 256));
  reader.join();
  EXPECT_EQ(filed.load(), 14 * 256 - 1);
}

// A byte-stream channel fills several chunks per read.
TEST(Pool, BatchesStayInTheGroupAndGiveBackWhatWasNotFilled) {
  MemoryIdxPool pool(kChunk);
  for (int s = 0; s < 250; s++) file_packet(pool, uint8_t(s));

  // Only 6 packets are missing from the group: a batch of 16 takes 6.
  uint64_t index = 0, count = 16;
  uint8_t* first = pool.get_free_chunks(&index, &count);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(index, 250u);
  EXPECT_EQ(count, 6u);
  // They arrive out of order; each is filed by its own number.
  const int seq[6] = {251, 250, 255, 252, 254, 253};
  for (int i = 0; i < 6; i++) first[i * kChunk] = uint8_t(seq[i]);
  EXPECT_FALSE(pool.check_group());
  ASSERT_TRUE(pool.write_free_chunks(index, count, 6));
  EXPECT_TRUE(pool.check_group()) << "the batch completed the group";

  // The next batch starts the next group; only 3 of 16 are filled, so the
  // 13 others go back and the next take starts right after the third.
  count = 16;
  first = pool.get_free_chunks(&index, &count);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(index, 256u);
  EXPECT_EQ(count, 16u);
  for (int i = 0; i < 3; i++) first[i * kChunk] = uint8_t(i);
  ASSERT_TRUE(pool.write_free_chunks(index, count, 3));
  uint64_t next = 0;
  count = 1;
  ASSERT_NE(pool.get_free_chunks(&next, &count), nullptr);
  EXPECT_EQ(next, 259u);
  EXPECT_EQ(count, 1u);
  ASSERT_TRUE(pool.write_free_chunks(next, count, 0));
  pool.end_stream();

  ASSERT_TRUE(pool.wait_mempool_start());
  testing::internal::CaptureStdout();
  EXPECT_EQ(take(pool, 256), iota(0, 256));
  EXPECT_EQ(take(pool, 4), iota(0, 3)) << "the second group holds 0, 1, 2";
  EXPECT_NE(testing::internal::GetCapturedStdout().find("block of free 259"), std::string::npos);
}

TEST(Pool, WaitsGiveUpWhenTheRunFlagDrops) {
  std::atomic<bool> running{true};
  MemoryIdxPool pool(kChunk, &running);
  std::thread checker([&] { EXPECT_FALSE(pool.wait_mempool_start()); });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  running = false;
  checker.join();
}

TEST(Pool, EndOfStreamDrainsThePartGroup) {
  struct Case {
    const char* what;
    int full_groups;
    std::vector<int> tail;  // packets of the last, incomplete group
    int readable;           // packets of that group taken in order
    bool empty_record;      // a gap stops the drain at an empty record
  };
  const Case cases[] = {
      {"stream shorter than a group", 0, {1, 0, 2}, 3, false},
      {"one full group and a tail", 1, {0, 1, 2, 3}, 4, false},
      {"ends on a group boundary", 2, {}, 0, false},
      {"a gap in the tail", 0, {0, 1, 3}, 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::atomic<bool> running{true};
    MemoryIdxPool pool(kChunk, &running);
    for (int g = 0; g < c.full_groups; g++)
      for (int s = 0; s < 256; s++) file_packet(pool, uint8_t(s));
    for (int s : c.tail) file_packet(pool, uint8_t(s));
    pool.end_stream();
    ASSERT_TRUE(pool.wait_mempool_start());
    for (int g = 0; g < c.full_groups; g++) {
      EXPECT_FALSE(pool.drained());
      EXPECT_EQ(take(pool, 256), iota(0, 256));
    }
    testing::internal::CaptureStdout();
    std::vector<int> seen;
    while (!pool.drained()) {
      uint8_t* chunk = pool.read_busy_chunk();
      if (chunk == nullptr) break;
      seen.push_back(chunk[0]);
      pool.set_free_chunk();
    }
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(seen, iota(0, c.readable));
    EXPECT_EQ(pool.drained(), !c.empty_record);
    EXPECT_EQ(out.find("An attempt was made") != std::string::npos, c.empty_record) << out;
  }
}

TEST(OlderPool, BlocksCycleFreeBusyFreeAndWaitersAreReleased) {
  MemoryPool pool;
  pool.init_memory_pool(100);
  for (int i = 0; i < 3; i++) {
    uint8_t* w = pool.get_free_chunk();
    ASSERT_NE(w, nullptr);
    w[0] = uint8_t(10 + i);
    pool.set_busy_chunk();
  }
  for (int i = 0; i < 3; i++) {
    uint8_t* r = pool.get_busy_chunk();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r[0], 10 + i);
    pool.set_free_chunk();
  }
  std::thread waiter([&] { EXPECT_EQ(pool.get_busy_chunk(), nullptr); });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  pool.unlock_thread();
  waiter.join();
}

}  // namespace
