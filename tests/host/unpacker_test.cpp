// The batch unpacker: encoder-to-unpacker round trips, the header rules,
// and the checks on malformed items.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <deque>
#include <random>
#include <string>
#include <vector>

#include "cosim/diffstate.h"
#include "stream_encoder.h"

namespace {

using Record = std::array<uint8_t, boardstream::kRecordBytes>;

// Everything the check call of the unpacker under test sees.
struct CheckLog {
  DPICBuffer* ring = nullptr;
  // One entry per check request, taken from the front in the order the encoder issued the checks.
  std::deque<std::vector<Record>> expected;  // per check request, the records it must see
  std::vector<int> counts;
  int mismatches = 0;
};
// The check call is a plain function pointer, so it reaches the current harness's log through this
// global.
CheckLog* g_log = nullptr;

// Pops the next expected list and takes count records from the ring with next(); each record that
// differs or has no expected counterpart adds one mismatch.
void record_check(uint8_t count) {
  g_log->counts.push_back(count);
  std::vector<Record> want;
  if (!g_log->expected.empty()) {
    want = g_log->expected.front();
    g_log->expected.pop_front();
  }
  for (int i = 0; i < count; i++) {
    const CoSimState* s = g_log->ring->next();
    if (i >= static_cast<int>(want.size()) || memcmp(s, want[i].data(), sizeof(*s)) != 0)
      g_log->mismatches++;
  }
}

struct Harness {
  // The ring is kept on the heap; only its address is handed to each unpacker.
  std::unique_ptr<DPICBuffer> ring = std::make_unique<DPICBuffer>();
  int write_slot = 0;
  // Row 0 counts blocks and their bytes; row k + 1 counts items of kind k, as the round-trip test
  // checks.
  long long calls[kDpicRows] = {};
  long long bytes[kDpicRows] = {};
  CheckLog log;
  Harness() {
    log.ring = ring.get();
    // Only one Harness may be live at a time, because the newest one takes over g_log.
    g_log = &log;
  }
  void unpack(const uint8_t* block, size_t size = kBatchBlockSize) {
    // A fresh unpacker per block; everything that carries between blocks lives in write_slot and
    // the two count arrays.
    BatchUnpacker(ring.get(), &write_slot, calls, bytes, record_check).unpack(block, size);
  }
  void unpack_packet(const boardstream::Packet& p) {
    // Byte 0 of a packet is its sequence number, then seven blocks of 2048 bytes and a last one of
    // 2047: 1 + 7 × 2048 + 2047 = 16384 bytes.
    for (int b = 0; b < 8; b++)
      unpack(p.data() + 1 + 2048 * b, b == 7 ? 2047 : 2048);
  }
};

// The model side of a round trip: what each ring slot must hold.
struct Model {
  // Mirrors the 64 ring slots; write follows cycle ends, read follows checks.
  std::vector<Record> slots = std::vector<Record>(64, Record{});
  int write = 0, read = 0;
  long long items[15] = {};

  void apply(const boardstream::Item& item) {
    Record& r = slots[write];
    memcpy(r.data() + item.record_offset(), item.part.data(), item.part.size());
    // Kind 6 is the CSR record, and its mip bytes are stored as 0 whatever was sent.
    if (item.info().kind == 6) {  // a stored CSR record never carries mip
      const boardstream::FieldInfo* mip = item.info().field("mip");
      memset(r.data() + item.info().record_offset + mip->offset, 0, mip->size);
    }
    items[item.info().kind]++;
  }
  // The n oldest unchecked slots, wrapping after slot 63.
  std::vector<Record> take(int n) {
    std::vector<Record> out;
    for (int i = 0; i < n; i++) {
      out.push_back(slots[read]);
      read = (read + 1) % 64;
    }
    return out;
  }
};

TEST(Unpacker, RandomRecordsRoundTripAcrossBlocksAndPackets) {
  // A fixed seed makes every run produce the same stream.
  std::mt19937_64 rng(20261217);
  boardstream::StreamEncoder enc;
  Model model;
  Harness h;
  int pending = 0, requests = 0;
  for (int rec = 0; rec < 400; rec++) {
    // A random subset of the parts, each with random bytes.
    for (const boardstream::KindInfo& k : boardstream::kinds()) {
      // Each kind is present in a cycle with probability one in three.
      if (rng() % 3 != 0) continue;
      // Kinds with a slot get one to three items, each at a random slot from 0 to 7.
      const int copies = k.per_slot ? 1 + int(rng() % 3) : 1;
      for (int c = 0; c < copies; c++) {
        boardstream::Item item(k.kind);
        for (uint8_t& b : item.part) b = uint8_t(rng());
        if (k.per_slot) item.slot = uint8_t(rng() % 8);
        model.apply(item);
        enc.add(item);
      }
    }
    enc.cycle_end();
    model.write = (model.write + 1) % 64;
    pending++;
    // Forcing a check once 40 cycles are pending keeps unchecked records well under the 64 ring
    // slots, so none is rewritten before it is checked.
    if (rng() % 4 == 0 || pending == 40) {
      // n lies in 0..pending; with pending 5 it is one of 0 to 5, so a check never asks for a
      // cycle that has not ended.
      const int n = int(rng() % (pending + 1));  // sometimes 0, never past what is complete
      h.log.expected.push_back(model.take(n));
      enc.check(uint8_t(n));
      pending -= n;
      requests++;
    }
  }
  const std::vector<boardstream::Packet> packets = enc.take_packets();
  // At least three packets, so items and checks cross packet boundaries as well as block
  // boundaries.
  ASSERT_GE(packets.size(), 3u);
  for (size_t i = 0; i < packets.size(); i++) {
    EXPECT_EQ(packets[i][0], uint8_t(i)) << "sequence numbers count up";
    h.unpack_packet(packets[i]);
  }
  EXPECT_EQ(h.log.mismatches, 0);
  EXPECT_EQ(int(h.log.counts.size()), requests);
  EXPECT_EQ(h.write_slot, model.write);
  // Row 0 counts every block as 2000 bytes whatever it holds, as the all-zero case below shows.
  EXPECT_EQ(h.calls[0], 8 * long(packets.size()));
  EXPECT_EQ(h.bytes[0], 2000 * 8 * long(packets.size()));
  for (int k = 0; k < 15; k++) {
    EXPECT_EQ(h.calls[k + 1], model.items[k]) << "kind " << k;
    EXPECT_EQ(h.bytes[k + 1], model.items[k] * boardstream::kind_info(uint8_t(k)).item_size());
  }
}

// Hand-made blocks for the header rules.
struct Block {
  // A whole zero block; pair indexes the header's (count, kind) pairs and pos is where item bytes
  // go, just after the 100-byte header.
  std::vector<uint8_t> b = std::vector<uint8_t>(kBatchBlockSize, 0);
  int pair = 0;
  size_t pos = 100;
  // Writes the next header pair and moves on; set pair directly to leave pairs unused.
  Block& hdr(uint8_t count, uint8_t kind) {
    b[2 * pair] = count;
    b[2 * pair + 1] = kind;
    pair++;
    return *this;
  }
  Block& bytes(std::initializer_list<uint8_t> v) {
    for (uint8_t x : v) b[pos++] = x;
    return *this;
  }
};

TEST(Unpacker, HeaderRules) {
  {
    SCOPED_TRACE("an all-zero header only counts the call");
    Harness h;
    Block blk;
    h.unpack(blk.b.data());
    EXPECT_EQ(h.calls[0], 1);
    EXPECT_EQ(h.bytes[0], 2000);
    for (int r = 1; r < kDpicRows; r++) EXPECT_EQ(h.calls[r] + h.bytes[r], 0);
    EXPECT_EQ(h.write_slot, 0);
    EXPECT_TRUE(h.log.counts.empty());
  }
  // Unused pairs (count 0, kind 0) anywhere in the header are passed by;
  // the pairs after them still count.  Runs of every length and position.
  for (int gap_at : {0, 1, 3, 4, 5, 8, 20}) {
    for (int gap : {1, 2, 3, 4, 5, 7, 8, 9, 13}) {
      // Skips layouts whose gap_at + gap + 3 pairs do not fit in the header.
      if (gap_at + gap + 3 > kBatchHeaderPairs) continue;
      SCOPED_TRACE("unused pairs " + std::to_string(gap_at) + " to " +
                   std::to_string(gap_at + gap - 1));
      Harness h;
      Block blk;
      // gap_at cycle ends move the write slot to gap_at before the item.
      for (int i = 0; i < gap_at; i++) blk.hdr(1, Batch_CycleEnd);
      // The skipped pairs stay count 0, kind 0.
      blk.pair += gap;
      // The three LR/SC bytes set valid and success to 1; the last is the core id, 0.
      blk.hdr(1, Batch_LrScEvent).bytes({1, 1, 0});
      blk.hdr(1, Batch_CycleEnd).hdr(0, Batch_CriticalErrorEvent);
      h.unpack(blk.b.data());
      // The extra cycle end after the item adds one more slot.
      EXPECT_EQ(h.write_slot, gap_at + 1);
      EXPECT_EQ(h.calls[Batch_LrScEvent + 1], 1);
      EXPECT_EQ(h.ring->get(0, gap_at)->lrsc.success, 1);
    }
  }
  {
    SCOPED_TRACE("a pair of count 0 and a kind that carries data is passed by too");
    Harness h;
    Block blk;
    blk.hdr(0, Batch_ArchIntRegState).hdr(1, Batch_LrScEvent).bytes({1, 1, 0});
    h.unpack(blk.b.data());
    EXPECT_EQ(h.calls[Batch_ArchIntRegState + 1], 0);
    EXPECT_EQ(h.ring->get(0, 0)->lrsc.valid, 1);
  }
  {
    SCOPED_TRACE("the last pair of the header is read");
    Harness h;
    Block blk;
    blk.pair = kBatchHeaderPairs - 1;
    blk.hdr(1, Batch_LrScEvent).bytes({1, 1, 0});
    h.unpack(blk.b.data());
    EXPECT_EQ(h.calls[Batch_LrScEvent + 1], 1);
    EXPECT_EQ(h.ring->get(0, 0)->lrsc.success, 1);
  }
  {
    SCOPED_TRACE("a cycle end with any count advances one slot");
    Harness h;
    Block blk;
    blk.hdr(7, Batch_CycleEnd);
    h.unpack(blk.b.data());
    EXPECT_EQ(h.write_slot, 1);
  }
  {
    SCOPED_TRACE("a check of 0 records is passed on and ends the block");
    Harness h;
    Block blk;
    // The zero check stops the block, so the later cycle end and item are never applied: slot 0
    // and no LR/SC call.
    blk.hdr(0, Batch_NStep).hdr(1, Batch_CycleEnd).hdr(1, Batch_LrScEvent).bytes({1, 1, 0});
    h.unpack(blk.b.data());
    EXPECT_EQ(h.log.counts, std::vector<int>{0});
    EXPECT_EQ(h.write_slot, 0);
    EXPECT_EQ(h.calls[Batch_LrScEvent + 1], 0);
  }
  {
    SCOPED_TRACE("kinds above 16 consume no item bytes");
    Harness h;
    Block blk;
    // Neither pair consumes bytes, so the LR/SC item still starts at byte 100.
    blk.hdr(3, 17).hdr(9, 200).hdr(1, Batch_LrScEvent).bytes({1, 1, 0});
    h.unpack(blk.b.data());
    const CoSimState* s = h.ring->get(0, 0);
    EXPECT_EQ(s->lrsc.valid, 1);
    EXPECT_EQ(s->lrsc.success, 1);
  }
  {
    SCOPED_TRACE("64 cycle ends bring the write slot back to 0");
    Harness h;
    Block a, b;
    // 50 + 14 = 64 cycle ends across two blocks wrap the slot to 0, showing the count carries over
    // in write_slot.
    for (int i = 0; i < 50; i++) a.hdr(1, Batch_CycleEnd);
    for (int i = 0; i < 14; i++) b.hdr(1, Batch_CycleEnd);
    h.unpack(a.b.data());
    EXPECT_EQ(h.write_slot, 50);
    h.unpack(b.b.data());
    EXPECT_EQ(h.write_slot, 0);
  }
  {
    SCOPED_TRACE("a CSR record is stored with mip 0, the rest as sent");
    Harness h;
    Block blk;
    blk.hdr(1, Batch_CSRState);
    // Eighteen 8-byte words, word w filled with 0x10 + w: privilegeMode is word 0, mie word 13
    // (0x1d). With the core id that makes 18 × 8 + 1 = 145 bytes.
    for (int w = 0; w < 18; w++)
      for (int i = 0; i < 8; i++) blk.bytes({uint8_t(0x10 + w)});
    blk.bytes({0});  // core id
    h.unpack(blk.b.data());
    const CoSimState* s = h.ring->get(0, 0);
    EXPECT_EQ(s->csr.mip, 0u);
    EXPECT_EQ(s->csr.mie, 0x1d1d1d1d1d1d1d1dULL);
    EXPECT_EQ(s->csr.privilegeMode, 0x1010101010101010ULL);
    EXPECT_EQ(h.bytes[Batch_CSRState + 1], 145);
  }
  {
    SCOPED_TRACE("two cycle ends in a row leave a record with its old contents");
    Harness h;
    // Slot 1 is preset directly; it must survive two cycle ends with no item between them.
    h.ring->get(0, 1)->trap.pc = 0x1234;
    Block blk;
    blk.hdr(1, Batch_CycleEnd).hdr(1, Batch_CycleEnd).hdr(2, Batch_NStep);
    h.unpack(blk.b.data());
    EXPECT_EQ(h.write_slot, 2);
    EXPECT_EQ(h.ring->get(0, 1)->trap.pc, 0x1234u);
  }
}

// Items outside the format stop the program with a message.
TEST(UnpackerDeathTest, MalformedItemsStopWithAMessage) {
  // The threadsafe style re-runs the test binary for each death case instead of forking the
  // current state.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    const char* what;
    Block block;
    size_t size;
    const char* message;
  };
  // 8 × 257 = 2056 bytes, more than the 1948 left after the header.
  Block past_end;  // 8 integer-register items need 2,056 bytes after the header
  past_end.hdr(8, Batch_ArchIntRegState);
  // 7 × 257 + 137 + 12 + 100 = 2048 bytes in all, one more than a last block's 2047.
  Block last_block;  // ends exactly at byte 2,048, one past the last block's end
  // 7 x 257 + 137 + 12 = 1,948 item bytes after the 100-byte header.
  last_block.hdr(7, Batch_ArchIntRegState).hdr(1, Batch_HCSRState)
      .hdr(1, Batch_NonRegInterruptPendingEvent);
  Block core;
  core.hdr(1, Batch_LrScEvent).bytes({1, 0, 1});
  Block slot;
  slot.hdr(1, Batch_CommitData).bytes({1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 8});
  // Items are checked in order: a bad core id before the items that run
  // past the end is what stops the program.
  Block core_then_past_end;
  core_then_past_end.hdr(8, Batch_ArchIntRegState);
  // The first item's core id is its last byte, 100 + 256; the first item is checked before the run
  // past the end is found.
  core_then_past_end.b[kBatchHeaderBytes + 256] = 2;
  const Case cases[] = {
      {"items past the end of the block", past_end, 2048, "runs past the end of its block"},
      {"items past the end of a packet's last block", last_block, 2047,
       "runs past the end of its block of 2047"},
      {"core id 1", core, 2048, "names core 1"},
      {"commit slot 8", slot, 2048, "names commit slot 8"},
      {"core id 2, then items past the end", core_then_past_end, 2048, "at byte 100: names core 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case must end with status 1 and standard error matching the message.
    EXPECT_EXIT(
        {
          Harness h;
          h.unpack(c.block.b.data(), c.size);
        },
        testing::ExitedWithCode(1), c.message);
  }
  // The same last-block layout fits a whole block.
  Harness h;
  // The same layout in a full 2048-byte block unpacks without stopping.
  h.unpack(last_block.b.data(), 2048);
  EXPECT_EQ(h.calls[Batch_NonRegInterruptPendingEvent + 1], 1);
}

}  // namespace
