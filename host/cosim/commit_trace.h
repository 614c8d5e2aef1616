// Commit history of the checker: what was replayed on the REF lately, kept
// for the head of a failure report.
//
// Two first-in first-out queues: the last 16 commit groups (one per checked
// record that committed something) and the last 32 replayed items
// (instructions, exceptions, interrupts).  A report prints both and empties
// them.  Instruction words can be annotated by the external disassembler
// `kestin-dasm` when it is installed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>

// One replayed item.
class CommitTrace {
 public:
  uint64_t pc;
  uint32_t inst;

  CommitTrace(uint64_t pc, uint32_t inst) : pc(pc), inst(inst) {}
  virtual ~CommitTrace() = default;
  virtual const char *get_type() = 0;
  // Prints the entry without a line end.
  virtual void display(bool use_dasm = true);
  // Prints the fields of the entry's own kind.
  virtual void display_custom() = 0;
  // "[index] entry" with " <--" behind the most recent one.
  void display_line(int index, bool use_dasm, bool is_last);
};

class InstrTrace : public CommitTrace {
 public:
  uint8_t wen;
  uint8_t dst;
  uint64_t data;
  char tag;  // 'S' skipped, 'D' special, 'W' both, 0 none
  uint16_t idx;
  uint8_t is_load;
  uint8_t lq_idx;
  uint8_t is_store;
  uint8_t sq_idx;

  InstrTrace(uint64_t pc, uint32_t inst, uint8_t wen, uint8_t dst,
             uint64_t data, char tag, uint16_t idx, uint8_t is_load,
             uint8_t lq_idx, uint8_t is_store, uint8_t sq_idx)
      : CommitTrace(pc, inst), wen(wen), dst(dst), data(data), tag(tag),
        idx(idx), is_load(is_load), lq_idx(lq_idx), is_store(is_store),
        sq_idx(sq_idx) {}
  const char *get_type() override { return "commit"; }
  void display_custom() override;
};

class ExceptionTrace : public CommitTrace {
 public:
  uint64_t cause;

  ExceptionTrace(uint64_t pc, uint32_t inst, uint64_t cause)
      : CommitTrace(pc, inst), cause(cause) {}
  const char *get_type() override { return "exception"; }
  void display_custom() override;
};

class InterruptTrace : public CommitTrace {
 public:
  uint64_t cause;

  InterruptTrace(uint64_t pc, uint32_t inst, uint64_t cause)
      : CommitTrace(pc, inst), cause(cause) {}
  const char *get_type() override { return "interrupt"; }
  void display_custom() override;
};

// One commit group: the pc of the record's first commit slot and the number
// of instructions the record replayed.
struct CommitGroup {
  uint64_t pc;
  uint32_t count;
};

class DiffState {
 public:
  static constexpr size_t kMaxGroups = 16;
  static constexpr size_t kMaxTraces = 32;

  bool live_trace = false;
  bool dasm_ok;

  DiffState();

  void push_back_trace(std::unique_ptr<CommitTrace> entry);
  void record_group(uint64_t pc, uint32_t count);
  // Prints the history (when verbose) and empties it either way.
  void display(int core);

  const std::deque<CommitGroup> &groups() const { return commit_groups; }
  const std::deque<std::unique_ptr<CommitTrace>> &traces() const {
    return commit_traces;
  }

 private:
  std::deque<CommitGroup> commit_groups;
  std::deque<std::unique_ptr<CommitTrace>> commit_traces;
};

// Number of entries printed by the live trace, program-wide.
extern uint64_t commit_counter;

// Whether the external disassembler answers; probed once per program.
bool kestin_valid();
// Disassembly of one instruction word (at most 31 characters, no newline).
const char *kestin_dasm(uint64_t inst);
