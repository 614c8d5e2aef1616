// Throughput of the batch unpacker and of the chunk pool's hand-over.
#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>

#include "cosim/diffstate.h"
#include "fpga/mempool.h"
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

void BM_UnpackPackets(benchmark::State& state) {
  const std::vector<boardstream::Packet> packets = typical_stream(2048);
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
BENCHMARK(BM_UnpackPackets);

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
