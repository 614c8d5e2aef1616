// The ring of per-cycle records and the batch unpacker that fills it.
//
// The board packs what the design did in each cycle into 2,048-byte batch
// blocks: a header of 50 (count, kind) pairs, then the items of each pair
// back to back.  The unpacker copies every item into its place in the
// record being assembled, moves to the next record on a cycle end, and asks
// the run control to check records on a check request.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "cosim/cosim_state.h"

// ---- batch format ----------------------------------------------------------

constexpr size_t kBatchBlockSize = 2048;
constexpr int kBatchHeaderPairs = 50;
constexpr size_t kBatchHeaderBytes = 2 * kBatchHeaderPairs;  // items start here

enum BatchKind : uint8_t {
  Batch_InstrCommit = 0,
  Batch_TrapEvent = 1,
  Batch_ArchIntRegState = 2,
  Batch_ArchFpRegState = 3,
  Batch_ArchEvent = 4,
  Batch_CriticalErrorEvent = 5,
  Batch_CSRState = 6,
  Batch_DebugMode = 7,
  Batch_TriggerCSRState = 8,
  Batch_FpCSRState = 9,
  Batch_HCSRState = 10,
  Batch_NonRegInterruptPendingEvent = 11,
  Batch_MhpmeventOverflowEvent = 12,
  Batch_LrScEvent = 13,
  Batch_CommitData = 14,
  Batch_CycleEnd = 15,
  Batch_NStep = 16,
};
constexpr int kBatchDataKinds = 15;  // kinds 0 to 14 carry item bytes

// One kind that carries data: where its part lands in the record.  Items of a
// per-slot kind land in entry `slot` of an array of parts `part_size` apart.
struct BatchKindInfo {
  const char* name;
  uint32_t part_offset;
  uint32_t part_size;
  bool per_slot;
  // Item bytes: the part, the core id, and for per-slot kinds the slot.
  constexpr uint32_t item_size() const { return part_size + 1 + (per_slot ? 1 : 0); }
};

// The kinds that carry data, indexed by kind.
#define KIND(name, part) \
  { #name, offsetof(CoSimState, part), sizeof(CoSimState::part), false }
#define SLOT_KIND(name, part) \
  { #name, offsetof(CoSimState, part), sizeof(CoSimState::part[0]), true }

inline constexpr BatchKindInfo batch_kind_info[kBatchDataKinds] = {
    SLOT_KIND(Batch_InstrCommit, commit),
    KIND(Batch_TrapEvent, trap),
    KIND(Batch_ArchIntRegState, regs_int),
    KIND(Batch_ArchFpRegState, regs_fp),
    KIND(Batch_ArchEvent, event),
    KIND(Batch_CriticalErrorEvent, critical_error),
    KIND(Batch_CSRState, csr),
    KIND(Batch_DebugMode, dmode),
    KIND(Batch_TriggerCSRState, trigger),
    KIND(Batch_FpCSRState, fcsr),
    KIND(Batch_HCSRState, hcsr),
    KIND(Batch_NonRegInterruptPendingEvent, non_reg_interrupt_pending),
    KIND(Batch_MhpmeventOverflowEvent, mhpmevent_overflow),
    KIND(Batch_LrScEvent, lrsc),
    SLOT_KIND(Batch_CommitData, commit_data),
};
#undef KIND
#undef SLOT_KIND

// ---- ring of records -------------------------------------------------------

constexpr int kDiffStateSlots = 64;

class DiffStateBuffer {
 public:
  virtual ~DiffStateBuffer() = default;
  virtual CoSimState* get(int zone, int index) = 0;
  virtual CoSimState* next() = 0;
  virtual void switch_zone() = 0;
};

class DPICBuffer : public DiffStateBuffer {
 public:
  DPICBuffer();
  CoSimState* get(int zone, int index) override;
  CoSimState* next() override;
  void switch_zone() override;

  CoSimState buffer[kDiffStateSlots];
  int32_t read_index = 0;
  int32_t zone = 0;
  bool first_switch = true;
};

// The rings indexed by core id (one entry: core 0); null when none.
extern DiffStateBuffer** diffstate_buffer;
// The unpacker's write slot, 0 to 63, kept across calls.
extern int dut_index;

void diffstate_buffer_init();
void diffstate_buffer_free();

// ---- counters --------------------------------------------------------------

// Row 0 counts unpacker calls, rows 1 to 15 the items of kinds 0 to 14.
constexpr int kDpicRows = 16;
extern long long dpic_calls[kDpicRows];
extern long long dpic_bytes[kDpicRows];
extern const char* const dpic_row_name[kDpicRows];

void diffstate_perfcnt_init();
void diffstate_perfcnt_finish(long long msec);
void diffstate_perfcnt_report(FILE* out, long long msec);

// ---- unpacker --------------------------------------------------------------

// Unpacks batch blocks into one core's ring.  The counters, the write slot
// and the check call are passed in so that the stage can be driven on its
// own; v_cosim_Batch (fpga/fpga.h) drives it with the program's globals and
// fpga_nstep.
class BatchUnpacker {
 public:
  using CheckFn = void (*)(uint8_t count);

  BatchUnpacker(DiffStateBuffer* ring, int* write_slot, long long* calls, long long* bytes,
                CheckFn check)
      : ring_(ring), write_slot_(write_slot), calls_(calls), bytes_(bytes), check_(check) {}

  // Unpacks one block of `size` readable bytes (2,048; 2,047 for the last
  // block of a packet).  An item that runs past the end, a core id other
  // than 0 or a commit slot above 7 stops the program with a message.
  void unpack(const uint8_t* block, size_t size);

 private:
  DiffStateBuffer* ring_;
  int* write_slot_;
  long long* calls_;
  long long* bytes_;
  CheckFn check_;
};
