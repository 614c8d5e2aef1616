#include "fpga/xdma.h"

#include <execinfo.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/common.h"
#include "cosim/diffstate.h"
#include "fpga/fpga.h"

std::string xdma_path(const char* device) {
  const char* prefix = getenv("BOARDCHECK_XDMA_PREFIX");
  if (prefix == nullptr || *prefix == '\0') prefix = kDefaultXdmaPrefix;
  return std::string(prefix) + device;
}

PacketRead read_packets(int fd, uint8_t* buf, size_t size, size_t count, size_t* got,
                        const std::atomic<bool>& running, bool may_block) {
  *got = 0;
  for (;;) {
    // Stop at the first packet boundary after some data: the packets read
    // so far are filed at once rather than held back for more.
    const size_t goal = *got == 0 ? size * count : (*got + size - 1) / size * size;
    if (*got == goal) return PacketRead::Full;
    if (may_block) {
      // Wait in short steps so that a dropped run flag is seen even while
      // the board sends nothing.
      struct pollfd p = {fd, POLLIN, 0};
      int ready = poll(&p, 1, 50);
      if (ready < 0 && errno != EINTR) return PacketRead::Error;
      if (ready <= 0) {
        if (!running.load()) return PacketRead::Stopped;
        continue;
      }
    }
    ssize_t n = read(fd, buf + *got, goal - *got);
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      return PacketRead::Error;
    }
    if (n == 0) return PacketRead::End;
    *got += static_cast<size_t>(n);
  }
}

PacketRead read_packet(int fd, uint8_t* buf, size_t size, size_t* got,
                       const std::atomic<bool>& running) {
  return read_packets(fd, buf, size, 1, got, running, true);
}

LinkCheck check_sequence(uint8_t* packets, uint64_t count, uint8_t* expected,
                         const uint8_t** last_filed) {
  LinkCheck out;
  for (uint64_t i = 0; i < count; i++) {
    uint8_t* p = packets + i * kPacketSize;
    if (p[0] != *expected) {
      const uint8_t* prev = out.kept > 0 ? packets + (out.kept - 1) * kPacketSize : *last_filed;
      if (prev != nullptr && p[0] == static_cast<uint8_t>(*expected - 1) &&
          memcmp(p, prev, kPacketSize) == 0) {
        out.dropped.push_back(p[0]);
        continue;
      }
      out.fault = true;
      out.expected = *expected;
      out.received = p[0];
      break;
    }
    // Close the gap a dropped repeat left, so the kept packets stay in
    // consecutive chunks.
    if (out.kept != i) memmove(packets + out.kept * kPacketSize, p, kPacketSize);
    out.kept++;
    (*expected)++;
  }
  if (out.kept > 0) *last_filed = packets + (out.kept - 1) * kPacketSize;
  return out;
}

// ---- signal handlers ---------------------------------------------------------------

void handle_sigint(int) {
  signal_safe_write(STDOUT_FILENO, "handle sigint unlink pcie success, exit boardcheck!\n");
  _exit(1);
}

void signal_handler(int sig) {
  void* frames[20];
  int n = backtrace(frames, 20);
  char line[32] = "Error: signal ";
  // Decimal digits of the signal number, without stdio.
  char digits[12];
  int d = 0;
  unsigned v = static_cast<unsigned>(sig);
  do {
    digits[d++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0 && d < 11);
  size_t len = strlen(line);
  while (d > 0) line[len++] = digits[--d];
  line[len++] = ':';
  line[len++] = '\n';
  line[len] = '\0';
  signal_safe_write(STDERR_FILENO, line);
  backtrace_symbols_fd(frames, n, STDERR_FILENO);
  _exit(1);
}

void install_segv_handler() {
  // The first backtrace() loads its unwinder; do that here, not in the
  // handler.
  void* warm[1];
  backtrace(warm, 1);
  signal(SIGSEGV, signal_handler);
}

// ---- FpgaXdma ------------------------------------------------------------------------

FpgaXdma::FpgaXdma() : chunk_pool(kPacketSize, &running) {
  signal(SIGINT, handle_sigint);
  std::string path = xdma_path("c2h_") + std::to_string(0);
  c2h_fd[0] = open(path.c_str(), O_RDONLY);
  if (c2h_fd[0] < 0) {
    printf("%s\n", path.c_str());
    fflush(stdout);
    perror("Failed to open XDMA device");
    exit(255);
  }
  printf("XDMA link %s\n", path.c_str());
}

FpgaXdma::~FpgaXdma() {
  if (c2h_fd[0] >= 0) close(c2h_fd[0]);
}

void FpgaXdma::start() {
  running.store(true);
  std::unique_lock<std::mutex> lock(state_mutex);
  start_transmit_thread();
  state_cv.wait(lock, [this] { return !running.load(); });
  // The workers may still take the mutex (stop_running) while they wind
  // down; do not hold it while joining them.
  lock.unlock();
  stop_thansmit_thread();
}

void FpgaXdma::start_transmit_thread() {
  printf("start channel %d \n", 0);
  reader_thread = std::thread(thread_wrapper<void (FpgaXdma::*)(int), FpgaXdma, int>,
                              &FpgaXdma::read_xdma_thread, this, 0);
  checker_thread = std::thread(thread_wrapper<void (FpgaXdma::*)(), FpgaXdma>,
                               &FpgaXdma::write_cosim_thread, this);
}

void FpgaXdma::stop_thansmit_thread() {
  if (reader_thread.joinable()) reader_thread.join();
  if (c2h_fd[0] >= 0) {
    close(c2h_fd[0]);
    c2h_fd[0] = -1;
  }
  if (checker_thread.joinable()) checker_thread.join();
}

void FpgaXdma::stop_running() {
  {
    std::lock_guard<std::mutex> lock(state_mutex);
    running.store(false);
  }
  state_cv.notify_all();
  chunk_pool.wake();
}

void FpgaXdma::read_xdma_thread(int channel) {
  const int fd = c2h_fd[channel];
  // The board's DMA channel (a character device) gives one packet per read.
  // A file or FIFO standing in for it is a byte stream: read several
  // packets per call, straight into consecutive chunks of the pool.
  struct stat st;
  const bool byte_stream = fstat(fd, &st) == 0 && !S_ISCHR(st.st_mode);
  const bool may_block = !(byte_stream && S_ISREG(st.st_mode));
  const uint64_t per_read = byte_stream ? kPacketsPerRead : 1;
  unsigned long packets = 0;
  // The board numbers its packets 0, 1, ..., 255, 0, ...: each must carry
  // the number after the one filed before it.  The packet filed last stays
  // in its chunk until the cursor comes round again.
  uint8_t expected = 0;
  const uint8_t* last_filed = nullptr;
  while (running.load()) {
    uint64_t index = 0;
    uint64_t taken = per_read;
    uint8_t* chunk = chunk_pool.get_free_chunks(&index, &taken);
    if (chunk == nullptr) {
      printf("It should not be the case that no available block can be found\n");
      host_assert(chunk != nullptr);
    }
    size_t got = 0;
    PacketRead r = byte_stream
                       ? read_packets(fd, chunk, kPacketSize, taken, &got, running, may_block)
                       : read_packet(fd, chunk, kPacketSize, &got, running);
    const int err = errno;
    // Whole packets are filed in arrival order, each under its own number;
    // a partial last packet is dropped.
    const uint64_t full = got / kPacketSize;
    const size_t partial = got % kPacketSize;
    const LinkCheck link = check_sequence(chunk, full, &expected, &last_filed);
    for (uint8_t repeated : link.dropped)
      printf(
          "XDMA channel %d: a packet repeats the one filed before it (sequence number %u); "
          "the repeat is dropped\n",
          channel, static_cast<unsigned>(repeated));
    if (link.fault) {
      printf(
          "XDMA channel %d: link fault after %lu packets: expected sequence number %u, "
          "received %u\n",
          channel, packets + link.kept, static_cast<unsigned>(link.expected),
          static_cast<unsigned>(link.received));
    }
    packets += link.kept;
    if (!chunk_pool.write_free_chunks(index, taken, link.kept)) return;
    if (link.fault) {
      // None of the faulty packet's records is checked: the checker ends
      // with the packets filed before it.
      fflush(stdout);
      chunk_pool.end_stream();
      return;
    }
    if (r == PacketRead::Full) continue;
    if (r == PacketRead::Stopped) return;
    if (r == PacketRead::Error)
      printf("XDMA channel %d: read failed after %lu packets: %s\n", channel, packets,
             strerror(err));
    else if (partial == 0)
      printf("XDMA channel %d: end of stream after %lu packets\n", channel, packets);
    else
      printf(
          "XDMA channel %d: end of stream inside a packet after %lu packets "
          "(%zu of %zu bytes); the partial packet is dropped\n",
          channel, packets, partial, kPacketSize);
    fflush(stdout);
    chunk_pool.end_stream();
    return;
  }
}

namespace {
// Ask for the cache lines of one batch block, or of its header (no fault,
// no wait).
inline void prefetch_block(const uint8_t* block) {
  for (size_t i = 0; i < kBatchBlockSize; i += 64) __builtin_prefetch(block + i, 0, 3);
}
inline void prefetch_header(const uint8_t* block) {
  __builtin_prefetch(block, 0, 3);
  __builtin_prefetch(block + kBatchHeaderBytes - 1, 0, 3);
}
}  // namespace

void FpgaXdma::write_cosim_thread() {
  if (!chunk_pool.wait_mempool_start()) return;
  uint8_t expected = 0;
  while (running.load()) {
    if (chunk_pool.drained()) {
      // Every packet of the stream was processed and no verdict stopped the
      // run: end it here.
      stop_running();
      return;
    }
    uint8_t* packet = chunk_pool.read_busy_chunk();
    if (packet == nullptr) {
      printf("Failed to read data from the XDMA memory pool\n");
      host_assert(packet != nullptr);
    }
    if (packet[0] != expected) {
      printf("read mempool idx failed, packge_idx %d need_idx %d\n", packet[0], expected);
      host_assert(packet[0] == expected);
    }
    // The reader runs far ahead, so the packets are no longer in the cache.
    // Fetch the first block and the block headers of the next packet now,
    // a whole packet ahead (the last blocks of a packet are often empty and
    // take no time), and each further block of this packet while the one
    // before it is unpacked and checked.
    if (const uint8_t* next_packet = chunk_pool.peek_next_chunk()) {
      prefetch_block(next_packet + 1);
      for (int b = 1; b < kBlocksPerPacket; b++)
        prefetch_header(next_packet + 1 + kBatchBlockSize * b);
    }
    for (int b = 0; b < kBlocksPerPacket; b++) {
      // Block 7 ends one byte short of 2,048: the packet ends there.
      const size_t offset = 1 + kBatchBlockSize * b;
      if (b + 1 < kBlocksPerPacket) prefetch_block(packet + offset + kBatchBlockSize);
      diffstate_unpack(packet + offset, std::min(kBatchBlockSize, kPacketSize - offset));
    }
    expected++;
    if (!chunk_pool.set_free_chunk()) return;
  }
}

// ---- memory windows -------------------------------------------------------------------

void device_write_image(bool bypass, const void* image, uint64_t image_size, uint64_t address,
                        uint64_t value) {
  const uint64_t window = bypass ? 0x100000 : 4096;
  const uint64_t base = address & ~0xfffULL;
  if (base % static_cast<uint64_t>(sysconf(_SC_PAGESIZE)) != 0) {
    printf("base must be a multiple of system page size\n");
    stop_program(255);
  }
  std::string path = xdma_path(bypass ? "bypass" : "user");
  int fd = open(path.c_str(), O_RDWR | O_SYNC);
  if (fd < 0) {
    printf("Failed to open %s\n", path.c_str());
    stop_program(255);
  }
  void* map =
      mmap(nullptr, window, PROT_READ | PROT_WRITE, MAP_SHARED, fd, static_cast<off_t>(base));
  if (map == MAP_FAILED) {
    close(fd);
    printf("failed to mmap\n");
    stop_program(255);
  }
  uint8_t* win = static_cast<uint8_t*>(map);
  if (bypass) {
    const uint64_t offset = address & 0xfff;
    // The image must fit the window from its offset on, not only be at
    // most the window's size.
    if (image_size > window || offset + image_size > window) {
      munmap(map, window);
      close(fd);
      printf("The loaded workload size exceeds the xdma bypass size\n");
      stop_program(255);
    }
    if (image_size != 0) memcpy(win + offset, image, image_size);
  } else {
    const uint32_t word = static_cast<uint32_t>(value);
    memcpy(win + (address & 0xffc), &word, sizeof(word));
  }
  munmap(map, window);
  close(fd);
}

void device_write(bool bypass, const char* /*workload*/, uint64_t address, uint64_t value) {
  uint64_t size = 0;
  const void* image = bypass ? guest_ram_bytes(&size) : nullptr;
  device_write_image(bypass, image, size, address, value);
}
