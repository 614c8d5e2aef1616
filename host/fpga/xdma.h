// The board link: the card-to-host DMA channel, the reader and checker
// threads, and the signal handlers of the running program.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "fpga/mempool.h"

constexpr size_t kPacketSize = 16384;
constexpr int kBlocksPerPacket = 8;
constexpr const char* kDefaultXdmaPrefix = "/dev/xdma0_";

// The device path prefix: BOARDCHECK_XDMA_PREFIX when set, else
// "/dev/xdma0_".  The channel of number n is PREFIX "c2h_" n; the memory
// windows are PREFIX "user" and PREFIX "bypass".
std::string xdma_path(const char* device);

// Outcome of reading one packet.
enum class PacketRead { Full, End, Error, Stopped };

// Reads exactly `size` bytes, retrying short reads and interrupted calls.
// `*got` receives the bytes read.  End: the stream ended (read returned 0)
// before the packet was complete; Error: a read failed (errno kept);
// Stopped: `running` dropped while no data came.
PacketRead read_packet(int fd, uint8_t* buf, size_t size, size_t* got,
                       const std::atomic<bool>& running);

// Reads at least one and at most `count` whole packets of `size` bytes into
// `buf` from a channel that is a byte stream (a file or a FIFO standing in
// for the board): it asks for all `count` packets at once and then only
// completes the packet a short read ended inside.  Full: `*got` is a
// non-zero multiple of `size`.  End, Error and Stopped as read_packet, with
// `*got` counting every byte read, whole packets first.  `may_block`:
// false for a regular file, whose reads never wait, so it is not polled.
PacketRead read_packets(int fd, uint8_t* buf, size_t size, size_t count, size_t* got,
                        const std::atomic<bool>& running, bool may_block);

// The sequence check of `count` packets just read into consecutive chunks
// from `packets`.  `*expected` is the number the next packet must carry and
// `*last_filed` the packet filed before them (null: none yet); both move on
// past the packets kept.  An identical repeat of the packet before it is
// dropped (the packets after it move down one chunk); any other packet
// whose number is not the expected one ends the check: it and the packets
// after it are not kept.
struct LinkCheck {
  uint64_t kept = 0;             // packets to file, from the first chunk on
  std::vector<uint8_t> dropped;  // numbers of the dropped repeats
  bool fault = false;            // a packet with another number came
  uint8_t expected = 0;          // at a fault: the number wanted
  uint8_t received = 0;          //   and the number carried
};
LinkCheck check_sequence(uint8_t* packets, uint64_t count, uint8_t* expected,
                         const uint8_t** last_filed);

// Packets asked for per read on a byte-stream channel.
constexpr size_t kPacketsPerRead = 64;

class FpgaXdma {
 public:
  FpgaXdma();
  ~FpgaXdma();

  void start();
  void start_transmit_thread();
  void stop_thansmit_thread();
  void read_xdma_thread(int channel);
  void write_cosim_thread();

  // Clears the run flag under state_mutex and wakes the main thread.
  void stop_running();

  std::atomic<bool> running{false};
  int c2h_fd[1] = {-1};
  std::mutex state_mutex;
  std::condition_variable state_cv;
  MemoryIdxPool chunk_pool;
  std::thread reader_thread;
  std::thread checker_thread;
};

// Writes into one of the board's memory windows: the bypass window (1 MiB)
// gets the guest RAM image at (address & 0xfff), the user window (4 KiB) the
// low 32 bits of `value` at (address & 0xffc).  Failures end the program
// with status 255.
void device_write(bool bypass, const char* workload, uint64_t address, uint64_t value);
// The same with the image given explicitly.
void device_write_image(bool bypass, const void* image, uint64_t image_size, uint64_t address,
                        uint64_t value);

void handle_sigint(int sig);
void signal_handler(int sig);
// Installs signal_handler for SIGSEGV (done by every worker thread).
void install_segv_handler();

// Thread entry: installs signal_handler for SIGSEGV, then runs the member.
template <typename Member, typename Object, typename... Args>
void thread_wrapper(Member member, Object* object, Args... args) {
  install_segv_handler();
  (object->*member)(args...);
}
