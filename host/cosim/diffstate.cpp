#include "cosim/diffstate.h"

#include <cstdlib>
#include <cstring>

#include "common/common.h"
#include "common/perfcnt.h"


static_assert(batch_kind_info[Batch_InstrCommit].item_size() == 30);
static_assert(batch_kind_info[Batch_TrapEvent].item_size() == 35);
static_assert(batch_kind_info[Batch_ArchIntRegState].item_size() == 257);
static_assert(batch_kind_info[Batch_ArchFpRegState].item_size() == 257);
static_assert(batch_kind_info[Batch_ArchEvent].item_size() == 24);
static_assert(batch_kind_info[Batch_CriticalErrorEvent].item_size() == 3);
static_assert(batch_kind_info[Batch_CSRState].item_size() == 145);
static_assert(batch_kind_info[Batch_DebugMode].item_size() == 34);
static_assert(batch_kind_info[Batch_TriggerCSRState].item_size() == 25);
static_assert(batch_kind_info[Batch_FpCSRState].item_size() == 9);
static_assert(batch_kind_info[Batch_HCSRState].item_size() == 137);
static_assert(batch_kind_info[Batch_NonRegInterruptPendingEvent].item_size() == 12);
static_assert(batch_kind_info[Batch_MhpmeventOverflowEvent].item_size() == 10);
static_assert(batch_kind_info[Batch_LrScEvent].item_size() == 3);
static_assert(batch_kind_info[Batch_CommitData].item_size() == 11);

// ---- ring ------------------------------------------------------------------

DPICBuffer::DPICBuffer() { memset(buffer, 0, sizeof(buffer)); }

CoSimState* DPICBuffer::get(int zone_, int index) {
  host_assert(zone_ == 0);
  host_assert(index >= 0 && index < kDiffStateSlots);
  return &buffer[index];
}

CoSimState* DPICBuffer::next() {
  CoSimState* s = &buffer[read_index];
  read_index = (read_index + 1) % kDiffStateSlots;
  return s;
}

void DPICBuffer::switch_zone() {
  if (first_switch) {
    first_switch = false;
    return;
  }
  read_index = 0;
  zone = 0;
}

DiffStateBuffer** diffstate_buffer = nullptr;
int dut_index = 0;

void diffstate_buffer_init() {
  diffstate_buffer = new DiffStateBuffer*[1];
  diffstate_buffer[0] = new DPICBuffer();
}

void diffstate_buffer_free() {
  if (diffstate_buffer == nullptr) return;
  delete diffstate_buffer[0];
  delete[] diffstate_buffer;
  diffstate_buffer = nullptr;
}

// ---- counters --------------------------------------------------------------

long long dpic_calls[kDpicRows];
long long dpic_bytes[kDpicRows];

const char* const dpic_row_name[kDpicRows] = {"v_cosim_Batch",
                                              "Batch_InstrCommit",
                                              "Batch_TrapEvent",
                                              "Batch_ArchIntRegState",
                                              "Batch_ArchFpRegState",
                                              "Batch_ArchEvent",
                                              "Batch_CriticalErrorEvent",
                                              "Batch_CSRState",
                                              "Batch_DebugMode",
                                              "Batch_TriggerCSRState",
                                              "Batch_FpCSRState",
                                              "Batch_HCSRState",
                                              "Batch_NonRegInterruptPendingEvent",
                                              "Batch_MhpmeventOverflowEvent",
                                              "Batch_LrScEvent",
                                              "Batch_CommitData"};

void diffstate_perfcnt_init() {
  for (int i = 0; i < kDpicRows; i++) {
    dpic_calls[i] = 0;
    dpic_bytes[i] = 0;
  }
}

void diffstate_perfcnt_report(FILE* out, long long msec) {
  long long sum_calls = 0, sum_bytes = 0;
  for (int i = 0; i < kDpicRows; i++) {
    perf_print_row(out, dpic_row_name[i], dpic_calls[i], dpic_bytes[i], msec);
    if (i > 0) {
      sum_calls += dpic_calls[i];
      sum_bytes += dpic_bytes[i];
    }
  }
  perf_print_row(out, "DIFFSTATE_SUM", sum_calls, sum_bytes, msec);
}

void diffstate_perfcnt_finish(long long msec) { diffstate_perfcnt_report(stdout, msec); }

// The unpacker's table joins the host's counter report from program start.
namespace {
constexpr PerfCounterTable kDiffStateTable = {"DiffState Func", diffstate_perfcnt_init,
                                              diffstate_perfcnt_report};
[[maybe_unused]] const bool kDiffStateTableRegistered =
    (cosim_perfcnt_register(&kDiffStateTable), true);
}  // namespace

// ---- unpacker --------------------------------------------------------------

namespace {
[[noreturn]] void bad_item(const char* what, int kind, size_t pos, unsigned value) {
  fflush(stdout);
  fprintf(stderr, "Malformed batch block: item of kind %d (%s) at byte %zu: %s %u\n", kind,
          batch_kind_info[kind].name, pos, what, value);
  stop_program(EXIT_FAILURE);
}

// Unpacks the `count` items of kind K at byte `pos` of a block of `size`
// readable bytes into `record`, counts them, and answers the byte after
// them.  The kind's row of batch_kind_info fixes every size and offset at
// compile time, so each copy is a fixed-size move.
template <int K>
[[gnu::always_inline]] inline size_t unpack_items(CoSimState* record, const uint8_t* block,
                                                  size_t pos, size_t size, unsigned count,
                                                  long long* calls, long long* bytes) {
  constexpr BatchKindInfo info = batch_kind_info[K];
  constexpr size_t item_size = info.item_size();
  calls[K + 1] += count;
  bytes[K + 1] += static_cast<long long>(count) * item_size;
  // Items that run past the end: copy those that fit, then stop at the
  // first that does not (unless an earlier one is malformed).
  unsigned whole = count;
  if (pos + count * item_size > size)
    whole = pos >= size ? 0 : static_cast<unsigned>((size - pos) / item_size);
  uint8_t* const base = reinterpret_cast<uint8_t*>(record) + info.part_offset;
  for (unsigned i = 0; i < whole; i++, pos += item_size) {
    const uint8_t* item = block + pos;
    const uint8_t core = item[info.part_size];
    if (core != 0) bad_item("names core", K, pos, core);
    uint8_t* dest = base;
    if constexpr (info.per_slot) {
      const uint8_t slot = item[info.part_size + 1];
      if (slot >= kCommitSlots) bad_item("names commit slot", K, pos, slot);
      dest += slot * info.part_size;
    }
    memcpy(dest, item, info.part_size);
    if constexpr (K == Batch_CSRState) record->csr.mip = 0;
  }
  if (whole < count)
    bad_item("runs past the end of its block of", K, pos, static_cast<unsigned>(size));
  return pos;
}

// The first header pair at or after `pair` that is not all zero, or
// kBatchHeaderPairs when there is none.  A pair of count 0 and kind 0 does
// nothing, and headers often hold runs of them (the last blocks of a
// packet are often wholly empty): they are passed by eight bytes at a time.
int next_used_pair(const uint8_t* block, int pair) {
  while (pair + 4 <= kBatchHeaderPairs) {
    uint64_t four;
    memcpy(&four, block + 2 * pair, sizeof(four));
    if (four != 0) break;
    pair += 4;
  }
  while (pair < kBatchHeaderPairs && block[2 * pair] == 0 && block[2 * pair + 1] == 0) pair++;
  return pair;
}

}  // namespace

void BatchUnpacker::unpack(const uint8_t* block, size_t size) {
  calls_[0] += 1;
  bytes_[0] += 2000;

  // The record being assembled: slot *write_slot_ of the ring, looked up
  // again only after a cycle end moves the write slot.
  CoSimState* record = nullptr;
  size_t pos = kBatchHeaderBytes;
  for (int pair = 0; pair < kBatchHeaderPairs; pair++) {
    const uint8_t count = block[2 * pair];
    const uint8_t kind = block[2 * pair + 1];
    if ((count | kind) == 0) {
      pair = next_used_pair(block, pair + 1) - 1;
      continue;
    }
    if (kind > Batch_NStep) continue;
    if (kind == Batch_CycleEnd) {
      *write_slot_ = (*write_slot_ + 1) % kDiffStateSlots;
      record = nullptr;
      continue;
    }
    if (kind == Batch_NStep) {
      check_(count);
      return;
    }
    // A pair of count 0 changes nothing.
    if (count == 0) continue;
    if (record == nullptr) record = ring_->get(0, *write_slot_);
    // One case per kind that carries data, each with its routine inlined
    // (an indirect call per pair cost more than the copy of a small item).
    static_assert(kBatchDataKinds == 15, "one case below for each kind that carries data");
    switch (kind) {
#define UNPACK_KIND_CASE(K) \
  case K: pos = unpack_items<K>(record, block, pos, size, count, calls_, bytes_); break;
      UNPACK_KIND_CASE(0)
      UNPACK_KIND_CASE(1)
      UNPACK_KIND_CASE(2)
      UNPACK_KIND_CASE(3)
      UNPACK_KIND_CASE(4)
      UNPACK_KIND_CASE(5)
      UNPACK_KIND_CASE(6)
      UNPACK_KIND_CASE(7)
      UNPACK_KIND_CASE(8)
      UNPACK_KIND_CASE(9)
      UNPACK_KIND_CASE(10)
      UNPACK_KIND_CASE(11)
      UNPACK_KIND_CASE(12)
      UNPACK_KIND_CASE(13)
      UNPACK_KIND_CASE(14)
#undef UNPACK_KIND_CASE
    }
  }
}
