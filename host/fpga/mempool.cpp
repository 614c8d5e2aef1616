/*
 * Two pools that pass fixed-size packets from a producer thread to a consumer thread.
 * MemoryIdxPool keeps its chunks in one mapped block: the producer takes free chunks under a spin
 * flag, then files each by its sequence number into a record of the current write group, or
 * abandons it, either of which releases the flag. The consumer waits for a filled group, reads its
 * records in order and frees each chunk, and the groups change hands through the free_groups
 * count. MemoryPool is a ring of separately allocated blocks counted free or busy under one mutex,
 * whose waiters unlock_thread releases with null.
 */
#include "fpga/mempool.h"

#include <sched.h>
#include <sys/mman.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>
#include <stdexcept>

#include "common/common.h"

void pool_nap() {
  // A 10-nanosecond nap; an interrupted sleep resumes with the time that remained.
  struct timespec req = {0, 10};
  struct timespec rem;
  while (nanosleep(&req, &rem) == -1 && errno == EINTR) req = rem;
}

// ---- MemoryIdxPool -----------------------------------------------------------

MemoryIdxPool::MemoryIdxPool(size_t chunk_size, const std::atomic<bool>* run_flag)
    : run_flag_(run_flag), chunk_size_(chunk_size), chunks(chunk_count),
      chunk_free(new std::atomic<bool>[chunk_count]), records(new Record[chunk_count]) {
  // An anonymous mapping is page-aligned and zero-filled by the kernel;
  // its pages are only touched when the chunks are first used.
  block_bytes_ = (chunk_size_ * chunk_count + 4095) / 4096 * 4096;
  // The length is rounded up to whole 4096-byte pages: 3 chunks of 100 bytes map 4096 bytes.
  void* block =
      mmap(nullptr, block_bytes_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (block == MAP_FAILED)
    throw std::runtime_error("Failed to allocate large aligned memory block");
  chunk_block = static_cast<uint8_t*>(block);
  // Every packet is read once by the checker, usually long after the reader
  // wrote it: large pages spare the checker most of the TLB misses of
  // walking 64 MiB.  Only a hint; the block works without it.
  madvise(chunk_block, block_bytes_, MADV_HUGEPAGE);
  // Chunk i starts at offset i * chunk_size, and every chunk starts free.
  for (uint64_t i = 0; i < chunk_count; i++) {
    chunks[i] = chunk_block + chunk_size_ * i;
    chunk_free[i].store(true);
  }
  printf("MemoryIdxPool using contiguous memory block\n");
}

MemoryIdxPool::~MemoryIdxPool() { munmap(chunk_block, block_bytes_); }

// The spin flag taken here is kept after a successful take and released by write_free_chunk or
// abandon_chunk. The cursor moves on even when the chunk is busy, so the next call tries the
// following one.
uint8_t* MemoryIdxPool::get_free_chunk(uint64_t* index) {
  while (producer_lock.test_and_set(std::memory_order_acquire)) sched_yield();
  const uint64_t i = chunk_cursor;
  chunk_cursor = (chunk_cursor + 1) % chunk_count;
  if (!chunk_free[i].load()) return nullptr;
  chunk_free[i].store(false);
  *index = i;
  return chunks[i];
}

// Returns true once ready() holds and false when stopped() is seen first; the 50 ms timeout lets a
// stop be noticed without a notification.
template <typename Ready>
bool MemoryIdxPool::block_until(Ready ready) {
  if (ready()) return true;
  // The count is raised before the condition is tested under the lock, so
  // a change made after that test finds the waiter and notifies it.
  waiters.fetch_add(1);
  bool ok = true;
  {
    std::unique_lock<std::mutex> lock(wait_mutex);
    while (!ready()) {
      if (stopped()) {
        ok = false;
        break;
      }
      wait_cv.wait_for(lock, std::chrono::milliseconds(50));
    }
  }
  waiters.fetch_sub(1);
  return ok;
}

// Taking and dropping the mutex before notifying means a waiter is either still before its test or
// already waiting, so the notification is not lost.
void MemoryIdxPool::wake() {
  if (waiters.load() == 0) return;
  { std::lock_guard<std::mutex> lock(wait_mutex); }
  wait_cv.notify_all();
}

// Called when the write group is full. The next group's base comes from the group counter: with
// group_size 8 and group_mask 3, group 5 starts at record 8.
bool MemoryIdxPool::wait_next_free_group() {
  free_groups.fetch_sub(1);
  wake();  // a complete group waits for the checker
  if (!block_until([this] { return free_groups.load() >= 2; })) return false;
  const uint64_t g = write_group.fetch_add(1);
  write_base = (g & group_mask) * group_size;
  write_count = 0;
  wake();
  return true;
}

// The chunk index is stored before empty is cleared, so a reader that sees the record filled reads
// the right index. The group is handed over after group_size packets, counted rather than placed,
// so a repeated sequence number overwrites its record yet still counts.
bool MemoryIdxPool::file_chunk(uint8_t sequence, uint64_t index) {
  Record& r = records[write_base + sequence];
  write_count++;
  r.chunk_index.store(index);
  r.empty.store(false);
  if (write_count == group_size) return wait_next_free_group();
  return true;
}

bool MemoryIdxPool::write_free_chunk(uint8_t sequence, uint64_t index) {
  const bool ok = file_chunk(sequence, index);
  producer_lock.clear(std::memory_order_release);
  return ok;
}

// Rewinding the cursor makes the abandoned chunk the next one handed out.
void MemoryIdxPool::abandon_chunk(uint64_t index) {
  chunk_free[index].store(true);
  chunk_cursor = index;
  producer_lock.clear(std::memory_order_release);
}

// Example: asking for 10 with group_size 16, write_count 12, chunk_count 100 and cursor 98 gives
// limit min(10, 4, 2) = 2. A busy first chunk moves the cursor on by one and answers a count of 0.
uint8_t* MemoryIdxPool::get_free_chunks(uint64_t* index, uint64_t* count) {
  while (producer_lock.test_and_set(std::memory_order_acquire)) sched_yield();
  const uint64_t first = chunk_cursor;
  // Stay within the group being filled (its last packet hands the group
  // over) and within the block (the cursor wraps to chunk 0 there).
  const uint64_t limit = std::min({*count, group_size - write_count, chunk_count - first});
  if (!chunk_free[first].load()) {
    chunk_cursor = (first + 1) % chunk_count;
    *count = 0;
    return nullptr;
  }
  uint64_t n = 0;
  while (n < limit && chunk_free[first + n].load()) {
    chunk_free[first + n].store(false);
    n++;
  }
  chunk_cursor = (first + n) % chunk_count;
  *index = first;
  *count = n;
  return chunks[first];
}

// Each chunk's sequence number is its first byte. Chunks taken but not filled become free again
// and the cursor rewinds to the first of them.
bool MemoryIdxPool::write_free_chunks(uint64_t index, uint64_t taken, uint64_t filled) {
  bool ok = true;
  for (uint64_t i = 0; i < filled && ok; i++) ok = file_chunk(chunks[index + i][0], index + i);
  if (filled < taken) {
    for (uint64_t i = filled; i < taken; i++) chunk_free[index + i].store(true);
    chunk_cursor = index + filled;
  }
  producer_lock.clear(std::memory_order_release);
  return ok;
}

// final_count is the number of packets filed in the last, partly filled group.
void MemoryIdxPool::end_stream() {
  final_count.store(write_count);
  stream_ended.store(true);
  wake();
}

bool MemoryIdxPool::wait_mempool_start() {
  return block_until([this] { return check_group() || stream_over(); });
}

// The stream counts as drained only after its end, with the current group incomplete and all of
// its final_count packets read.
bool MemoryIdxPool::drained() const {
  if (!stream_over()) return false;
  if (check_group()) return false;  // the group being read is complete
  return read_count >= final_count.load();
}

// An empty record means nothing has been filed there yet. The chunk and record are remembered for
// set_free_chunk.
uint8_t* MemoryIdxPool::read_busy_chunk() {
  const uint64_t idx = read_base + read_count;
  Record& r = records[idx];
  if (r.empty.load()) {
    printf("An attempt was made to read the block of free %zu\n", static_cast<size_t>(idx));
    return nullptr;
  }
  current_chunk = r.chunk_index.load();
  current_record = idx;
  return chunks[current_chunk];
}

// Looks only inside the current group; the last record of a group has no successor here.
const uint8_t* MemoryIdxPool::peek_next_chunk() const {
  if (read_count + 1 >= group_size) return nullptr;
  const Record& r = records[read_base + read_count + 1];
  if (r.empty.load(std::memory_order_acquire)) return nullptr;
  return chunks[r.chunk_index.load(std::memory_order_relaxed)];
}

// The consumer gives its group back, then waits until a filled group exists or the stream has
// ended.
bool MemoryIdxPool::wait_next_full_group() {
  free_groups.fetch_add(1);
  wake();  // the reader may wait for a free group
  // At the end of the stream the next group is the last, partly filled one.
  if (!block_until([this] { return free_groups.load() < free_group_limit || stream_over(); }))
    return false;
  const uint64_t g = read_group.fetch_add(1);
  read_base = (g & group_mask) * group_size;
  read_count = 0;
  return true;
}

// The record is marked empty before its chunk is freed; the group's last packet moves on to the
// next group.
bool MemoryIdxPool::set_free_chunk() {
  records[current_record].empty.store(true);
  chunk_free[current_chunk].store(true);
  read_count++;
  if (read_count == group_size) return wait_next_full_group();
  return true;
}

// ---- MemoryPool ----------------------------------------------------------------

MemoryBlock::MemoryBlock(size_t request)
    : data(nullptr, std::free), size(std::max<size_t>(4096, request)) {
  // aligned_alloc gets a whole multiple of 4096 bytes: a request of 5000 allocates 8192, of which
  // the first 5000 are zeroed.
  void* p = std::aligned_alloc(4096, (size + 4095) / 4096 * 4096);
  if (p == nullptr) throw std::runtime_error("Failed to allocate aligned memory");
  memset(p, 0, size);
  data.reset(static_cast<uint8_t*>(p));
}

void MemoryPool::init_memory_pool(size_t block_size) {
  blocks.reserve(block_count);
  for (size_t i = 0; i < block_count; i++)
    blocks.push_back(std::make_unique<MemoryBlock>(block_size));
  free_count = block_count;
  busy_count = 0;
  released = false;
}

// Blocks are handed out round-robin, as get_busy_chunk hands them back, so packets are read in
// write order. The count mutex is dropped before the block's mutex is taken.
uint8_t* MemoryPool::get_free_chunk() {
  std::unique_lock<std::mutex> lk(count_mutex);
  cv_free.wait(lk, [&] { return free_count.load() != 0 || released.load(); });
  if (released) return nullptr;
  free_count--;
  write_slot = write_index.fetch_add(1) % block_count;
  lk.unlock();
  blocks[write_slot]->mutex.lock();  // held until set_busy_chunk
  return blocks[write_slot]->data.get();
}

// The block is marked busy and unlocked before the busy count rises, so a woken reader finds it
// ready.
void MemoryPool::set_busy_chunk() {
  blocks[write_slot]->is_free = false;
  blocks[write_slot]->mutex.unlock();
  {
    std::lock_guard<std::mutex> lk(count_mutex);
    busy_count++;
  }
  cv_busy.notify_one();
}

uint8_t* MemoryPool::get_busy_chunk() {
  std::unique_lock<std::mutex> lk(count_mutex);
  cv_busy.wait(lk, [&] { return busy_count.load() != 0 || released.load(); });
  if (released) return nullptr;
  busy_count--;
  read_slot = read_index.fetch_add(1) % block_count;
  lk.unlock();
  blocks[read_slot]->mutex.lock();  // held until set_free_chunk
  return blocks[read_slot]->data.get();
}

void MemoryPool::set_free_chunk() {
  blocks[read_slot]->is_free = true;
  blocks[read_slot]->mutex.unlock();
  {
    std::lock_guard<std::mutex> lk(count_mutex);
    free_count++;
  }
  cv_free.notify_one();
}

// released is set under the count mutex so no waiter misses it; every current and later get call
// then answers null.
void MemoryPool::unlock_thread() {
  {
    std::lock_guard<std::mutex> lk(count_mutex);
    released = true;
  }
  cv_free.notify_all();
  cv_busy.notify_all();
}

// The waiters are released before the blocks are freed.
void MemoryPool::cleanup_memory_pool() {
  unlock_thread();
  blocks.clear();
}
