// The checker: replays the design's work on the REF one CoSimState record at
// a time and decides after each record whether the two agree.
//
// For a record it forwards the events the REF cannot know by itself
// (reservation loss, interrupt lines, counter overflows, critical errors),
// then replays either the trap the design took or the instructions it
// committed, reads the REF's state back and compares.  It also watches for
// the two hangs (no first commit, no commit for a long time) and starts the
// REF at the design's first commit.  One checker exists, for core 0; all of
// it runs on the checker thread except creation and destruction.
#pragma once

#include <cstdint>
#include <memory>

#include "cosim/commit_trace.h"
#include "cosim/cosim_state.h"

class RefProxy;
template <typename T>
class DiffTrace;

class Cosim {
 public:
  // First-commit and no-commit time-outs, in design cycles.
  static constexpr uint64_t kFirstCommitTimeout = 15000;
  static constexpr uint64_t kNoCommitTimeout = 3840000;
  // The REF starts here, at its flash device.
  static constexpr uint64_t kRefStartPc = 0x10000000;
  static constexpr uint64_t kRamBase = 0x80000000;
  // Cycle at which golden memory is dumped once.
  static constexpr uint64_t kGoldenDumpCycle = 100;

  CoSimState *dut_state = nullptr;
  RefProxy *ref_proxy = nullptr;
  uint32_t commit_count = 0;
  bool first_commit_done = false;
  uint64_t warmup_instr_snapshot = 0;
  uint64_t warmup_cycle_snapshot = 0;
  DiffTrace<CoSimState> *trace_file = nullptr;
  int32_t core_id;
  bool ref_progress = false;
  uint64_t last_commit_cycle = 0;
  DiffState *diff_state;
  uint64_t golden_dump_addr = 0;
  // pc of the design's first commit and the pc the REF was started at; shown
  // in the report head, 0 until the first commit.
  uint64_t first_dut_pc = 0;
  uint64_t first_ref_pc = 0;

  explicit Cosim(int core);
  ~Cosim();
  Cosim(const Cosim &) = delete;
  Cosim &operator=(const Cosim &) = delete;

  // Checks dut_state: 0 agreement, 1 failure (already reported).
  int check_all();
  int step() { return check_all(); }
  // Report head: commit history, the REF's registers, the design's mode.
  void display();
  void display_stats();
  void warmup_display_stats();
  void raise_trap(int code);
  void update_vorelproxy(int core, uint64_t ram_size);

  // Steps of check_all, usable on their own.
  int check_timeout();
  void do_first_instr_commit();
  void do_lr_sc_event();
  void do_non_reg_interrupt_pending();
  void do_mhpmevent_overflow();
  void do_raise_critical_error();
  void do_golden_memory_update();
  void do_interrupt();
  void do_exception();
  void do_instr_commit(int slot);

  // Hooks for checks this board flow does not make.
  int do_load_check(int) { return 0; }
  int do_store_check() { return 0; }
  int do_refill_check(int) { return 0; }
  int do_irefill_check() { return 0; }
  int do_drefill_check() { return 0; }
  int do_ptwrefill_check() { return 0; }
  int do_l1tlb_check() { return 0; }
  int do_l2tlb_check() { return 0; }
  int update_delayed_writeback() { return 0; }
  int apply_delayed_writeback() { return 0; }
};

// The checkers by core id; one entry.  None before cosim_init and after
// cosim_finish.
extern Cosim **cosim;
// Set once the one-time golden-memory dump point has been passed.
extern bool initDump;

// Start-up and shut-down, main thread.
void cosim_init();
void init_vorelproxy(uint64_t ram_size);
void cosim_finish();

// Checks the next n records: -1 go on, 0 good end, 1..7 the design's trap
// code (1 also for codes outside -1..7), 2 a failed check.
int cosim_nstep(int n, bool check);
int cosim_step();
// The checker of core 0 as the run control sees it: the current record (none
// before cosim_init), the warm-up snapshot, the statistics lines.
const CoSimState *cosim_dut_state();
void cosim_warmup_snapshot();
void cosim_display_stats();
void cosim_warmup_display_stats();
void cosim_set_dut();
void cosim_switch_zone();
// The end test of cosim_nstep on the current record.
int cosim_state();
// With a state-trace file: read its next record into the current one, or
// append ring slots 0 to n-1.  Without one, nothing.
void cosim_trace_read();
void cosim_trace_write(int n);

void dumpGoldenMem(const char *name, uint64_t addr, uint64_t time);
// G-stage walk over golden memory; answers the leaf entry and its level.
struct S2xlateResult {
  uint64_t pte;
  int level;
};
S2xlateResult do_s2xlate(const uint64_t *atp, uint64_t gpaddr);
