// Throughput of the batch unpacker, of the chunk pool's hand-over and of
// reading packets from a stand-in channel.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "cosim/diffstate.h"
#include "fpga/mempool.h"
#include "fpga/xdma.h"
#include "stream_encoder.h"

namespace {

void no_check(uint8_t) {}

// A typical cycle: two commits with their data, integer registers, CSRs.
std::vector<boardstream::Packet> typical_stream(int records) {
  boardstream::StreamEncoder enc;
  for (int r = 0; r < records; r++) {
    for (uint8_t slot = 0; slot < 2; slot++) {
      boardstream::Item c(0);
      c.slot = slot;
      c.set("valid", 1).set("pc", 0x80000000 + 4 * r);
      enc.add(c);
      boardstream::Item d(14);
      d.slot = slot;
      d.set("valid", 1).set("data", r);
      enc.add(d);
    }
    enc.add(boardstream::Item(2));
    enc.add(boardstream::Item(6));
    enc.cycle_end();
    if (r % 32 == 31) enc.check(32);
  }
  return enc.take_packets();
}

// What a board sends for a core that retires eight instructions a cycle:
// eight commits with their data and the full state of each record, and a
// check request per record.  `per_packet` records (0: as many as fit) to a
// packet; boards send packets whose last blocks are empty.
std::vector<boardstream::Packet> full_record_stream(int records, int per_packet = 0) {
  boardstream::StreamEncoder enc;
  for (int r = 0; r < records; r++) {
    for (uint8_t slot = 0; slot < 8; slot++) {
      boardstream::Item c(0);
      c.slot = slot;
      c.set("valid", 1).set("pc", 0x80000000 + 32 * r + 4 * slot);
      enc.add(c);
    }
    for (uint8_t slot = 0; slot < 8; slot++) {
      boardstream::Item d(14);
      d.slot = slot;
      d.set("valid", 1).set("data", r + slot);
      enc.add(d);
    }
    for (int kind : {1, 2, 3, 6, 8, 9, 10}) enc.add(boardstream::Item(kind));
    enc.cycle_end();
    enc.check(1);
    if (per_packet != 0 && r % per_packet == per_packet - 1) enc.end_packet();
  }
  return enc.take_packets();
}

std::vector<boardstream::Packet> bench_stream(int64_t which) {
  switch (which) {
    case 0: return typical_stream(2048);
    case 1: return full_record_stream(2048);
    default: return full_record_stream(2048, 5);
  }
}

// Arg 0: the typical stream; arg 1: the full-record stream; arg 2: the same
// with five records to a packet (three empty blocks each).
void BM_UnpackPackets(benchmark::State& state) {
  const std::vector<boardstream::Packet> packets = bench_stream(state.range(0));
  DPICBuffer ring;
  int slot = 0;
  long long calls[kDpicRows] = {}, bytes[kDpicRows] = {};
  BatchUnpacker unpacker(&ring, &slot, calls, bytes, no_check);
  for (auto _ : state) {
    for (const boardstream::Packet& p : packets)
      for (int b = 0; b < 8; b++) unpacker.unpack(p.data() + 1 + 2048 * b, b == 7 ? 2047 : 2048);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(packets.size()) * 16384);
}
BENCHMARK(BM_UnpackPackets)->Arg(0)->Arg(1)->Arg(2);

// The checker's situation: the reader runs far ahead, so each packet comes
// from a 64 MiB block whose lines are no longer cached.  The packets are
// copied to the chunks of a block as large as the pool's, and every pass
// walks it once after the caches were flushed by walking a second block.
// First arg: the lines of each block fetched while the block before it is
// unpacked (32: the whole block, as the checker thread does; 0: none).
// Second arg: the stream, as for BM_UnpackPackets.
void BM_UnpackColdPackets(benchmark::State& state) {
  const std::vector<boardstream::Packet> packets = bench_stream(state.range(1));
  const size_t chunks = MemoryIdxPool::chunk_count;
  const size_t bytes = chunks * kPacketSize;
  auto map = [&] {
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    madvise(p, bytes, MADV_HUGEPAGE);
    return static_cast<uint8_t*>(p);
  };
  uint8_t* block = map();
  uint8_t* flush = map();
  for (size_t c = 0; c < chunks; c++)
    memcpy(block + c * kPacketSize, packets[c % packets.size()].data(), kPacketSize);
  memset(flush, 1, bytes);
  const int prefetch_lines = static_cast<int>(state.range(0));
  DPICBuffer ring;
  int slot = 0;
  long long calls[kDpicRows] = {}, bytes_seen[kDpicRows] = {};
  BatchUnpacker unpacker(&ring, &slot, calls, bytes_seen, no_check);
  for (auto _ : state) {
    state.PauseTiming();
    for (size_t i = 0; i < bytes; i += 64) flush[i]++;
    state.ResumeTiming();
    for (size_t c = 0; c < chunks; c++) {
      const uint8_t* p = block + c * kPacketSize;
      for (int b = 0; b < 8; b++) {
        if (prefetch_lines != 0) {
          const uint8_t* ahead = b < 7 ? p + 1 + 2048 * (b + 1)
                                       : (c + 1 < chunks ? p + kPacketSize + 1 : nullptr);
          if (ahead)
            for (int i = 0; i < prefetch_lines; i++) __builtin_prefetch(ahead + 64 * i, 0, 3);
        }
        unpacker.unpack(p + 1 + 2048 * b, b == 7 ? 2047 : 2048);
      }
    }
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
  munmap(block, bytes);
  munmap(flush, bytes);
}
BENCHMARK(BM_UnpackColdPackets)
    ->ArgsProduct({{0, 4, 8, 32}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond);

// The reader's side on a stand-in channel: a stream file in the page cache
// read into the pool's chunks and filed, arg packets per read (1: one
// packet per call, as from the board's DMA channel).
void BM_ReadStreamFile(benchmark::State& state) {
  const size_t per_read = static_cast<size_t>(state.range(0));
  const size_t packets = 4 * MemoryIdxPool::chunk_count;  // 256 MiB, four rounds of the pool
  char path[] = "/tmp/boardcheck-read-bench-XXXXXX";
  const int fd = mkstemp(path);
  unlink(path);
  std::vector<uint8_t> packet(kPacketSize, 0);
  for (size_t i = 0; i < packets; i++) {
    packet[0] = uint8_t(i);
    if (write(fd, packet.data(), kPacketSize) != ssize_t(kPacketSize)) std::abort();
  }
  for (auto _ : state) {
    std::atomic<bool> running{true};
    MemoryIdxPool pool(kPacketSize, &running);
    lseek(fd, 0, SEEK_SET);
    std::thread reader([&] {
      for (;;) {
        uint64_t index = 0, taken = per_read;
        uint8_t* chunk = pool.get_free_chunks(&index, &taken);
        size_t got = 0;
        const PacketRead r = read_packets(fd, chunk, kPacketSize, taken, &got, running, false);
        pool.write_free_chunks(index, taken, got / kPacketSize);
        if (r != PacketRead::Full) break;
      }
      pool.end_stream();
    });
    pool.wait_mempool_start();
    while (!pool.drained()) {
      benchmark::DoNotOptimize(pool.read_busy_chunk());
      pool.set_free_chunk();
    }
    reader.join();
  }
  close(fd);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(packets * kPacketSize));
}
BENCHMARK(BM_ReadStreamFile)->Arg(1)->Arg(4)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// One producer and one consumer passing packets through the pool.
void BM_PoolHandOver(benchmark::State& state) {
  const int packets = 16 * 256;
  for (auto _ : state) {
    std::atomic<bool> running{true};
    MemoryIdxPool pool(16384, &running);
    std::thread reader([&] {
      for (int i = 0; i < packets; i++) {
        uint64_t index;
        uint8_t* chunk = pool.get_free_chunk(&index);
        chunk[0] = uint8_t(i);
        pool.write_free_chunk(uint8_t(i), index);
      }
      pool.end_stream();
    });
    pool.wait_mempool_start();
    while (!pool.drained()) {
      uint8_t* chunk = pool.read_busy_chunk();
      benchmark::DoNotOptimize(chunk[0]);
      pool.set_free_chunk();
    }
    reader.join();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * packets);
}
BENCHMARK(BM_PoolHandOver)->Unit(benchmark::kMillisecond);

}  // namespace
