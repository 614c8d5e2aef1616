// Commit history of the checker: what was replayed on the REF lately, kept
// for the head of a failure report.
//
// Two first-in first-out queues: the last 16 commit groups (one per checked
// record that committed something) and the last 32 replayed items
// (instructions, exceptions, interrupts).  A report prints both and empties
// them.  Instruction words can be annotated by the external disassembler
// `kestin-dasm` when it is installed.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>
#include <tuple>
#include <type_traits>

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

  InstrTrace(uint64_t pc, uint32_t inst, uint8_t wen, uint8_t dst, uint64_t data, char tag,
             uint16_t idx, uint8_t is_load, uint8_t lq_idx, uint8_t is_store, uint8_t sq_idx)
      : CommitTrace(pc, inst), wen(wen), dst(dst), data(data), tag(tag), idx(idx), is_load(is_load),
        lq_idx(lq_idx), is_store(is_store), sq_idx(sq_idx) {}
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

// A first-in first-out queue of at most N values in a fixed array: pushing
// onto a full queue drops the oldest value.  Index 0 is the oldest.
template <typename T, size_t N>
class BoundedQueue {
 public:
  static constexpr size_t kCapacity = N;

  size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  const T &operator[](size_t i) const { return items_[wrap(head_ + i)]; }
  const T &front() const { return items_[head_]; }
  const T &back() const { return items_[wrap(head_ + count_ - 1)]; }

  void push_back(const T &value) {
    if (count_ == N) {
      items_[head_] = value;
      head_ = wrap(head_ + 1);
    } else {
      items_[wrap(head_ + count_)] = value;
      count_++;
    }
  }
  void pop_front() {
    head_ = wrap(head_ + 1);
    count_--;
  }

 private:
  static size_t wrap(size_t i) { return i % N; }
  T items_[N] = {};
  size_t head_ = 0;
  size_t count_ = 0;
};

// The window of replayed items: at most kCapacity entries of the kinds
// listed, each built in place in a fixed slot, so that recording a commit
// allocates nothing.  Recording while the window is full destroys the oldest
// entry first.  Index 0 is the oldest.  A slot remembers the kind it holds
// and is destroyed through that kind's own destructor, which the compiler
// sees (and drops when it does nothing) instead of a virtual call per entry.
template <typename... Kinds>
class EntryWindow {
 public:
  static constexpr size_t kCapacity = 32;

  EntryWindow() = default;
  ~EntryWindow() { clear(); }
  EntryWindow(const EntryWindow &) = delete;
  EntryWindow &operator=(const EntryWindow &) = delete;

  size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  const CommitTrace &operator[](size_t i) const { return *slots_[wrap(head_ + i)].entry; }
  const CommitTrace &front() const { return *slots_[head_].entry; }
  CommitTrace &front() { return *slots_[head_].entry; }
  const CommitTrace &back() const { return *slots_[wrap(head_ + count_ - 1)].entry; }
  CommitTrace &back() { return *slots_[wrap(head_ + count_ - 1)].entry; }

  // Builds an entry of kind T from `args` behind the newest one.  The
  // arguments are plain values (fields of packed records among them), so
  // they are taken by value.
  template <typename T, typename... Args>
  T &emplace_back(Args... args) {
    static_assert(std::is_base_of_v<CommitTrace, T>);
    constexpr uint8_t kind = kind_of<T>();  // evaluated while compiling
    if (count_ == kCapacity) pop_front();
    Slot &slot = slots_[wrap(head_ + count_)];
    T *entry = new (slot.bytes) T(args...);
    slot.entry = entry;
    slot.kind = kind;
    count_++;
    return *entry;
  }
  void pop_front() {
    destroy<0>(slots_[head_]);
    head_ = wrap(head_ + 1);
    count_--;
  }
  void clear() {
    while (count_ != 0) pop_front();
  }

 private:
  static constexpr size_t kSlotSize = std::max({sizeof(Kinds)...});
  static constexpr size_t kSlotAlign = std::max({alignof(Kinds)...});
  struct Slot {
    alignas(kSlotAlign) unsigned char bytes[kSlotSize];
    CommitTrace *entry;  // the entry living in `bytes`
    uint8_t kind;        // its index in Kinds
  };

  // Index of T in Kinds; a kind that is not listed does not compile.
  template <typename T>
  static constexpr uint8_t kind_of() {
    constexpr bool is[] = {std::is_same_v<T, Kinds>...};
    for (size_t i = 0; i < sizeof...(Kinds); i++)
      if (is[i]) return static_cast<uint8_t>(i);
    throw "not an entry kind of this window";
  }
  template <size_t I>
  static void destroy(Slot &slot) {
    if constexpr (I < sizeof...(Kinds)) {
      using K = std::tuple_element_t<I, std::tuple<Kinds...>>;
      if (slot.kind == I)
        static_cast<K *>(slot.entry)->K::~K();
      else
        destroy<I + 1>(slot);
    }
  }
  static size_t wrap(size_t i) { return i % kCapacity; }

  Slot slots_[kCapacity];
  size_t head_ = 0;
  size_t count_ = 0;
};

using TraceWindow = EntryWindow<InstrTrace, ExceptionTrace, InterruptTrace>;

class DiffState {
 public:
  static constexpr size_t kMaxGroups = 16;
  static constexpr size_t kMaxTraces = TraceWindow::kCapacity;

  bool live_trace = false;
  bool dasm_ok;

  DiffState();

  // Records an entry of kind T built from `args`.
  template <typename T, typename... Args>
  void emplace_trace(Args... args) {
    commit_traces.emplace_back<T>(args...);
    if (live_trace) show_live(commit_traces.back());
  }
  // Records a copy of `entry`.
  template <typename T>
  void push_back_trace(const T &entry) {
    emplace_trace<T>(entry);
  }
  void record_group(uint64_t pc, uint32_t count) { commit_groups.push_back({pc, count}); }
  // Prints the history (when verbose) and empties it either way.
  void display(int core);

  const BoundedQueue<CommitGroup, kMaxGroups> &groups() const { return commit_groups; }
  const TraceWindow &traces() const { return commit_traces; }

 private:
  void show_live(CommitTrace &entry);

  BoundedQueue<CommitGroup, kMaxGroups> commit_groups;
  TraceWindow commit_traces;
};

// Number of entries printed by the live trace, program-wide.
extern uint64_t commit_counter;

// Whether the external disassembler answers; probed once per program.
bool kestin_valid();
// Disassembly of one instruction word (at most 31 characters, no newline).
const char *kestin_dasm(uint64_t inst);
