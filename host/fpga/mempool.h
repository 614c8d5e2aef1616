// The chunk pool between the DMA reader and the checker.
//
// MemoryIdxPool: one contiguous block of 4096 chunks; the reader files each
// packet under its own sequence number in the current group of 256 records,
// and the checker takes a group only once all 256 packets of it have arrived.
// The two sides hand groups over with atomic counters and no lock per
// packet.  A side that must wait for the other blocks on a condition
// variable (no CPU while the board sends nothing); every wait also tests
// the run flag and the end of the stream, so neither side waits for ever
// once the run is over.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class MemoryIdxPool {
 public:
  static constexpr uint64_t group_size = 256;
  static constexpr uint64_t group_count = 16;
  static constexpr uint64_t free_group_limit = 14;
  static constexpr uint64_t group_mask = 15;
  static constexpr uint64_t chunk_count = group_size * group_count;

  // `run_flag`: the waits give up once it reads false (null: never).
  explicit MemoryIdxPool(size_t chunk_size, const std::atomic<bool>* run_flag = nullptr);
  ~MemoryIdxPool();
  MemoryIdxPool(const MemoryIdxPool&) = delete;
  MemoryIdxPool& operator=(const MemoryIdxPool&) = delete;

  size_t chunk_size() const { return chunk_size_; }

  // ---- producer (one thread) ----
  // The next chunk to fill and its index, or null when that chunk is still
  // in use.  Takes the producer lock, which write_free_chunk or
  // abandon_chunk releases.
  uint8_t* get_free_chunk(uint64_t* index);
  // Files chunk `index` under `sequence` in the group being filled.  Returns
  // false only when the run flag dropped while waiting for a free group.
  bool write_free_chunk(uint8_t sequence, uint64_t index);
  // Gives back a chunk taken by get_free_chunk that was not filled.
  void abandon_chunk(uint64_t index);

  // The same for several packets at once.  get_free_chunks takes up to
  // `*count` consecutive chunks from the cursor (adjacent in memory), never
  // more than the group being filled still needs, and stops before a chunk
  // still in use; `*count` receives the number taken.  Null when the chunk
  // under the cursor is in use (as get_free_chunk).  write_free_chunks
  // files the first `filled` of the `taken` chunks from `index` on, each
  // under the sequence number in its own byte 0, and gives the rest back.
  uint8_t* get_free_chunks(uint64_t* index, uint64_t* count);
  bool write_free_chunks(uint64_t index, uint64_t taken, uint64_t filled);
  // No packet follows: the consumer drains what was filed, then ends.
  void end_stream();

  // ---- consumer (one thread) ----
  // Returns true once the first group is complete or the stream ended;
  // false when the run flag dropped first.
  bool wait_mempool_start();
  // The stream ended and every packet filed before the end was processed.
  bool drained() const;
  // The chunk of the next record, or null when that record is empty (a
  // message names it).
  uint8_t* read_busy_chunk();
  // Gives the current chunk back and moves to the next record; at the end
  // of a group waits for the next complete group (or the end of the
  // stream).  Returns false only when the run flag dropped while waiting.
  bool set_free_chunk();
  uint64_t current_record_index() const { return current_record; }
  // The chunk of the record after the current one when it lies in the same
  // group and is already filed, else null; lets the consumer fetch the next
  // packet into the cache while it works on the current one.
  const uint8_t* peek_next_chunk() const;

  // The group hand-over steps on their own.
  bool wait_next_free_group();
  bool wait_next_full_group();
  bool check_group() const { return write_group.load() > read_group.load(); }
  // Wakes every wait so that it tests the run flag again (waits also test
  // it on their own every 50 ms).
  void wake();

  // For observation by tests and diagnostics.
  uint64_t free_group_count() const { return free_groups.load(); }
  uint64_t chunk_index_of(const uint8_t* chunk) const {
    return static_cast<uint64_t>(chunk - chunk_block) / chunk_size_;
  }

 private:
  struct Record {
    std::atomic<uint64_t> chunk_index{0};
    std::atomic<bool> empty{true};
  };

  bool stopped() const { return run_flag_ != nullptr && !run_flag_->load(); }
  bool stream_over() const { return stream_ended.load(); }
  // Producer: files one chunk without releasing the producer lock.
  bool file_chunk(uint8_t sequence, uint64_t index);
  // Blocks until ready() holds (true) or the run flag drops (false).
  template <typename Ready>
  bool block_until(Ready ready);

  const std::atomic<bool>* run_flag_;
  size_t chunk_size_;
  uint8_t* chunk_block = nullptr;
  size_t block_bytes_ = 0;
  std::vector<uint8_t*> chunks;
  std::unique_ptr<std::atomic<bool>[]> chunk_free;
  std::unique_ptr<Record[]> records;
  std::atomic_flag producer_lock = ATOMIC_FLAG_INIT;

  // consumer side
  uint64_t read_base = 0;
  uint64_t current_chunk = 0;
  uint64_t current_record = 0;
  uint64_t read_count = 0;
  // producer side
  uint64_t chunk_cursor = 0;
  uint64_t write_base = 0;
  uint64_t write_count = 0;

  std::atomic<uint64_t> free_groups{free_group_limit};
  std::atomic<uint64_t> write_group{1};
  std::atomic<uint64_t> read_group{1};

  // End of the stream: the producer's count of packets filed in the group
  // it was filling, published by stream_ended.
  std::atomic<uint64_t> final_count{0};
  std::atomic<bool> stream_ended{false};

  // The blocking waits: a side that changed what the other may wait for
  // takes the lock and notifies only when someone waits.
  std::mutex wait_mutex;
  std::condition_variable wait_cv;
  std::atomic<int> waiters{0};
};

// Sleeps about 10 ns; a sleep cut short by a signal resumes for the rest.
void pool_nap();

// The older pool design, kept for completeness; the board link does not use
// it.  Blocks wait on condition variables instead of spinning.
struct MemoryBlock {
  explicit MemoryBlock(size_t size);
  std::unique_ptr<uint8_t, void (*)(void*)> data;
  size_t size;
  std::atomic<bool> is_free{true};
  std::mutex mutex;
};

class MemoryPool {
 public:
  static constexpr size_t block_count = 4096;
  MemoryPool() = default;
  ~MemoryPool() { cleanup_memory_pool(); }

  void init_memory_pool(size_t block_size = 4096);
  uint8_t* get_free_chunk();  // null once unlock_thread was called
  void set_busy_chunk();
  uint8_t* get_busy_chunk();  // null once unlock_thread was called
  void set_free_chunk();
  void unlock_thread();
  void cleanup_memory_pool();

 private:
  std::vector<std::unique_ptr<MemoryBlock>> blocks;
  std::condition_variable cv_free, cv_busy;
  std::mutex count_mutex;
  std::atomic<size_t> free_count{0};
  std::atomic<size_t> busy_count{0};
  std::atomic<size_t> write_index{0};
  std::atomic<size_t> read_index{0};
  size_t write_slot = 0;
  size_t read_slot = 0;
  std::atomic<bool> released{false};
};
