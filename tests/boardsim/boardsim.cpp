// boardsim: a stand-in for the FPGA board.  Runs a RISC-V program on a
// design model (a REF library loaded by path, driven through the REF API)
// and streams what the model commits the way the board does: records of
// commits and full state, exceptions and interrupts as events, check
// requests, in 16 KiB packets, to a FIFO or file that boardcheck reads as
// its card-to-host channel.  It can inject faults and writes what the host
// must answer.
//
// Usage: boardsim --elf PROGRAM --out CHANNEL [options]
//   --model LIB            design model (default: riscv64-vorel-fast-so of the
//                          build directory above boardsim's own)
//   --block BYTES          register block form of the model: 832 or 1400
//   --expect FILE          write the host's expected answer
//   --group N              at most N commits per record, 1 to 8 (default 8);
//                          the count of each record varies with --seed
//   --seed N               seed of the record sizes (default 1)
//   --full-records         every record takes --group commits unless an
//                          event, a store-conditional or the end closes it
//   --check-every N        records per check request, 1 to 64 (default 8)
//   --max-steps N          give up after N instructions (default 20000000)
//   --stop-after N         end the workload after N instructions with trap
//                          code --stop-code (for models that cannot run it)
//   --stop-code C
//   --interrupt CAUSE@N    raise interrupt CAUSE once it is enabled, from
//                          instruction N on (repeatable)
//   --host-max-instrs N    the --max-instrs the host runs with
//   --set REG=VALUE        start value of a register-block word; VALUE may
//                          be a symbol of the program (repeatable)
//   --fault FAULT          one of:
//       flip=REG:BIT@N       flip a bit of a register in the first record
//                            closed at or after instruction N
//       trap-code=C          end the workload with trap code C
//       drop-commit@N        leave out the last commit of a record
//       dup-commit@N         repeat the last commit of a record
//       lost-packet=K        leave out packet K (K >= 1)
//       dup-packet=K         send packet K twice
//       renumber-packet=K:S  send packet K with sequence number S
//       stall@N              no commit after instruction N until the host's
//                            time-out (N = 0: no first commit)
// Exit status: 0 when the stream was written, 2 on a usage or set-up
// error, 3 when the program did not end within --max-steps.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "elf_image.h"
#include "instr_info.h"
#include "packet_sink.h"
#include "ref_model.h"
#include "stream_encoder.h"

namespace boardsim {
namespace {

constexpr uint64_t kRamSize = 0x7ff80000000ULL;
constexpr uint64_t kFlashBase = 0x10000000ULL;
constexpr uint64_t kRamBase = 0x80000000ULL;
constexpr uint64_t kFirstCommitTimeout = 15000;
constexpr uint64_t kNoCommitTimeout = 3840000;

// The host's built-in flash program: t0 = 0x80000000, jump there.
const std::vector<uint8_t> kFlash = {0x9b, 0x02, 0x10, 0x00, 0x93, 0x92, 0xf2, 0x01,
                                     0x67, 0x80, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00};

[[noreturn]] void usage_error(const std::string& msg) {
  fprintf(stderr, "boardsim: %s\n", msg.c_str());
  exit(2);
}

uint64_t parse_u64(const std::string& text, const char* what) {
  char* end = nullptr;
  errno = 0;
  uint64_t v = strtoull(text.c_str(), &end, 0);
  if (text.empty() || *end != '\0' || errno != 0) usage_error(std::string("bad ") + what + " '" + text + "'");
  return v;
}

enum class RecordFault { kNone, kFlip, kTrapCode, kDropCommit, kDupCommit, kStall };

struct Options {
  std::string model, elf, out, expect;
  size_t block = COSIM_HOST_REG_SIZE;
  int group = 8;
  uint64_t seed = 1;
  bool full_records = false;
  int check_every = 8;
  uint64_t max_steps = 20000000;
  std::optional<uint64_t> stop_after;
  uint64_t stop_code = 0;
  std::optional<uint64_t> host_max_instrs;
  std::vector<std::pair<int, std::string>> sets;
  struct Interrupt { uint64_t cause, at; };
  std::vector<Interrupt> interrupts;
  RecordFault fault = RecordFault::kNone;
  uint64_t fault_at = 0;
  int flip_word = 0, flip_bit = 0;
  uint64_t fault_code = 0;
  PacketFault packet_fault = PacketFault::kNone;
  uint64_t packet_index = 0;
  uint8_t packet_sequence = 0;
};

void parse_fault(const std::string& text, Options& o) {
  auto at = [&](const std::string& s) {
    size_t p = s.find('@');
    if (p == std::string::npos) usage_error("fault '" + text + "' needs @N");
    o.fault_at = parse_u64(s.substr(p + 1), "instruction number");
    return s.substr(0, p);
  };
  auto value = [&](const std::string& prefix) { return text.substr(prefix.size()); };
  if (text.rfind("flip=", 0) == 0) {
    std::string what = at(value("flip="));
    size_t colon = what.find(':');
    if (colon == std::string::npos) usage_error("flip needs REG:BIT");
    o.flip_word = find_word(what.substr(0, colon));
    if (o.flip_word < 0 || o.flip_word == word::kMip)
      usage_error("cannot flip '" + what.substr(0, colon) + "'");
    o.flip_bit = static_cast<int>(parse_u64(what.substr(colon + 1), "bit"));
    if (o.flip_bit > 63) usage_error("bit out of range");
    o.fault = RecordFault::kFlip;
  } else if (text.rfind("trap-code=", 0) == 0) {
    o.fault_code = parse_u64(value("trap-code="), "trap code");
    o.fault = RecordFault::kTrapCode;
  } else if (text.rfind("drop-commit", 0) == 0) {
    at(text);
    o.fault = RecordFault::kDropCommit;
  } else if (text.rfind("dup-commit", 0) == 0) {
    at(text);
    o.fault = RecordFault::kDupCommit;
  } else if (text.rfind("stall", 0) == 0) {
    at(text);
    o.fault = RecordFault::kStall;
  } else if (text.rfind("lost-packet=", 0) == 0) {
    o.packet_fault = PacketFault::kLost;
    o.packet_index = parse_u64(value("lost-packet="), "packet");
  } else if (text.rfind("dup-packet=", 0) == 0) {
    o.packet_fault = PacketFault::kDuplicated;
    o.packet_index = parse_u64(value("dup-packet="), "packet");
  } else if (text.rfind("renumber-packet=", 0) == 0) {
    std::string v = value("renumber-packet=");
    size_t colon = v.find(':');
    if (colon == std::string::npos) usage_error("renumber-packet needs K:SEQ");
    o.packet_fault = PacketFault::kRenumbered;
    o.packet_index = parse_u64(v.substr(0, colon), "packet");
    uint64_t s = parse_u64(v.substr(colon + 1), "sequence");
    if (s > 255) usage_error("sequence number out of range");
    o.packet_sequence = static_cast<uint8_t>(s);
  } else {
    usage_error("unknown fault '" + text + "'");
  }
  if (o.packet_fault != PacketFault::kNone && o.packet_index == 0)
    usage_error("packet faults start at packet 1 (packet 0 is the leading idle packet)");
}

std::string default_model(const char* argv0) {
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  std::string self = n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string(argv0);
  std::string dir = self.substr(0, self.rfind('/'));
  return dir + "/../riscv64-vorel-fast-so";
}

Options parse_options(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; i++) {
    std::string a = argv[i];
    auto next = [&]() -> std::string {
      if (i + 1 >= argc) usage_error("missing value after " + a);
      return argv[++i];
    };
    if (a == "--model") o.model = next();
    else if (a == "--block") o.block = parse_u64(next(), "block size");
    else if (a == "--elf") o.elf = next();
    else if (a == "--out") o.out = next();
    else if (a == "--expect") o.expect = next();
    else if (a == "--group") o.group = static_cast<int>(parse_u64(next(), "group"));
    else if (a == "--seed") o.seed = parse_u64(next(), "seed");
    else if (a == "--full-records") o.full_records = true;
    else if (a == "--check-every") o.check_every = static_cast<int>(parse_u64(next(), "count"));
    else if (a == "--max-steps") o.max_steps = parse_u64(next(), "count");
    else if (a == "--stop-after") o.stop_after = parse_u64(next(), "count");
    else if (a == "--stop-code") o.stop_code = parse_u64(next(), "code");
    else if (a == "--host-max-instrs") o.host_max_instrs = parse_u64(next(), "count");
    else if (a == "--fault") parse_fault(next(), o);
    else if (a == "--set") {
      std::string v = next();
      size_t p = v.find('=');
      int w = p == std::string::npos ? -1 : find_word(v.substr(0, p));
      if (w < 0) usage_error("--set needs REG=VALUE with a register-block word");
      o.sets.push_back({w, v.substr(p + 1)});
    }
    else if (a == "--interrupt") {
      std::string v = next();
      size_t p = v.find('@');
      if (p == std::string::npos) usage_error("--interrupt needs CAUSE@N");
      o.interrupts.push_back({parse_u64(v.substr(0, p), "cause"), parse_u64(v.substr(p + 1), "instruction")});
      if (o.interrupts.back().cause == 0 || o.interrupts.back().cause > 63)
        usage_error("interrupt cause must be 1 to 63");
    } else usage_error("unknown option " + a);
  }
  if (o.elf.empty() || o.out.empty()) usage_error("--elf and --out are required");
  if (o.group < 1 || o.group > 8) usage_error("--group must be 1 to 8");
  if (o.check_every < 1 || o.check_every > 64) usage_error("--check-every must be 1 to 64");
  if (o.model.empty()) o.model = default_model(argv[0]);
  return o;
}

struct Commit {
  InstrInfo info;
  uint64_t pc;
  uint64_t data;
  uint16_t rob;
  uint8_t lq, sq;
};

struct Record {
  std::vector<Commit> commits;
  HostBlock before_last{};  // the state before the last commit
  bool lrsc = false, lrsc_success = false;
};

// What the host must answer.
struct Expectation {
  std::string verdict;  // "HIT GOOD TRAP", "FAILED", "EXCEEDING INSTR LIMIT" or "none"
  uint64_t pc = 0;
  std::string line;     // a line the host prints first of its kind, or ""
};

std::string hex_line(const char* fmt, const char* name, uint64_t pc, uint64_t right,
                     uint64_t wrong) {
  char buf[160];
  snprintf(buf, sizeof buf, fmt, name, pc, right, wrong);
  return buf;
}

// The first line of the host's mismatch list for a REF state and a record.
std::optional<std::string> first_difference(const HostBlock& ref, HostBlock dut, uint64_t pc) {
  dut[word::kMip] = 0;  // the host clears mip of every streamed CSR item
  for (const NamedWord& w : compared_words())
    if (ref[w.index] != dut[w.index])
      return hex_line("%7s different at pc = 0x%010" PRIx64 ", right= 0x%016" PRIx64
                      ", wrong = 0x%016" PRIx64,
                      w.name, pc, ref[w.index], dut[w.index]);
  return std::nullopt;
}

class Board {
 public:
  Board(const Options& o, RefModel& model, PacketSink& sink)
      : o_(o), model_(model), sink_(sink), rng_(o.seed ? o.seed : 1) {
    pick_record_size();
  }
  // Runs the program; returns the exit status.
  int run();
  const Expectation& expectation() const { return expect_; }

 private:
  uint32_t fetch(uint64_t pc);
  bool trapped(const HostBlock& before, const HostBlock& after, uint64_t* cause) const;
  bool interrupt_enabled(const HostBlock& s, uint64_t cause, bool* to_supervisor) const;
  void pick_record_size();
  void add_state_items(const HostBlock& s);
  void add_trap_item(bool has_trap, uint64_t code, uint64_t pc);
  // Ends the record being assembled; `verdict`: it ends the run.
  void finish_record(bool verdict);
  void emit_commit_record(Record& rec, HostBlock state, bool verdict);
  void emit_event_record(const HostBlock& after, uint32_t interrupt, uint32_t exception,
                         uint64_t epc, uint32_t inst);
  void close_record(const HostBlock& state);
  void flush_held();
  void flush_checks();
  void stall(uint64_t pc);
  void end_workload(const HostBlock& s, uint64_t code);

  const Options& o_;
  RefModel& model_;
  PacketSink& sink_;
  boardstream::StreamEncoder enc_;
  uint64_t rng_;
  size_t record_size_ = 1;
  int pending_checks_ = 0;
  uint64_t instret_ = 0, cycle_ = 0;
  uint64_t last_commit_cycle_ = 0;
  uint16_t rob_ = 0;
  uint8_t lq_ = 0, sq_ = 0;
  uint64_t records_ = 0;
  bool committed_ = false;  // a record with commits has been sent
  Record rec_;
  std::optional<Record> held_;  // a record kept back for the repeated commit
  HostBlock held_state_{};
  std::vector<bool> interrupt_done_;
  HostBlock stall_state_{};
  uint64_t last_trap_pc_ = 0;
  bool done_ = false;
  Expectation expect_;
};

uint32_t Board::fetch(uint64_t pc) {
  if (pc >= kFlashBase && pc + 4 <= kFlashBase + kFlash.size()) {
    uint32_t v;
    memcpy(&v, kFlash.data() + (pc - kFlashBase), 4);
    return v;
  }
  if (pc < kRamBase) return 0;  // nothing to fetch there: reads as an illegal instruction
  return static_cast<uint32_t>(model_.read_memory(pc, 4));
}

// A trap entered by the last step: the epc names the instruction and the pc
// is the trap vector's base.
bool Board::trapped(const HostBlock& b, const HostBlock& a, uint64_t* cause) const {
  const uint64_t pc = b[word::kPc];
  auto entered = [&](int epc, int tvec, int cause_word, int status) {
    return a[epc] == pc && a[word::kPc] == (a[tvec] & ~3ULL) &&
           (a[cause_word] != b[cause_word] || a[epc] != b[epc] || a[status] != b[status] ||
            a[word::kMode] != b[word::kMode]);
  };
  if (entered(word::kMepc, word::kMtvec, word::kMcause, word::kMstatus)) {
    *cause = a[word::kMcause];
    return true;
  }
  if (entered(word::kSepc, word::kStvec, word::kScause, word::kMstatus)) {
    *cause = a[word::kScause];
    return true;
  }
  return false;
}

bool Board::interrupt_enabled(const HostBlock& s, uint64_t cause, bool* to_supervisor) const {
  if (((s[word::kMie] >> cause) & 1) == 0) return false;
  const uint64_t mode = s[word::kMode];
  const bool delegated = ((s[word::kMideleg] >> cause) & 1) != 0;
  *to_supervisor = delegated && mode <= 1;
  if (*to_supervisor) return mode == 0 || ((s[word::kMstatus] >> 1) & 1) != 0;
  return mode < 3 || ((s[word::kMstatus] >> 3) & 1) != 0;
}

void Board::pick_record_size() {
  // xorshift: record sizes 1 to --group
  rng_ ^= rng_ << 13;
  rng_ ^= rng_ >> 7;
  rng_ ^= rng_ << 17;
  record_size_ = o_.full_records ? static_cast<size_t>(o_.group)
                                 : 1 + rng_ % static_cast<uint64_t>(o_.group);
}

void Board::add_state_items(const HostBlock& s) {
  boardstream::Item ints(2), fps(3), csr(6), hcsr(10), fcsr(9), trig(8);
  ints.set_bytes(0, &s[word::kGpr], 256);
  fps.set_bytes(0, &s[word::kFpr], 256);
  csr.set_bytes(0, &s[word::kMode], 18 * 8);
  hcsr.set_bytes(0, &s[word::kVirt], 17 * 8);
  fcsr.set_bytes(0, &s[word::kFcsr], 8);
  trig.set_bytes(0, &s[word::kTselect], 24);
  for (const boardstream::Item* it : {&ints, &fps, &csr, &hcsr, &fcsr, &trig}) enc_.add(*it);
}

void Board::add_trap_item(bool has_trap, uint64_t code, uint64_t pc) {
  boardstream::Item t(1);
  t.set("hasTrap", has_trap).set("cycleCnt", cycle_).set("instrCnt", instret_);
  t.set("code", code).set("pc", pc);
  enc_.add(t);
}

void Board::finish_record(bool verdict) {
  enc_.cycle_end();
  records_++;
  pending_checks_++;
  bool limit = false;
  if (!verdict && !done_ && o_.host_max_instrs && *o_.host_max_instrs != 0 &&
      instret_ >= *o_.host_max_instrs)
    limit = true;  // only tested at a check request (below)
  if (!verdict && !limit && pending_checks_ < o_.check_every) return;
  enc_.check(static_cast<uint8_t>(pending_checks_));
  pending_checks_ = 0;
  std::vector<boardstream::Packet> packets = enc_.take_packets();
  for (size_t i = 0; i < packets.size(); i++)
    sink_.emit(std::move(packets[i]), (verdict || limit) && i + 1 == packets.size());
  if (limit) {
    expect_ = {"EXCEEDING INSTR LIMIT", last_trap_pc_, ""};
    done_ = true;
  }
}

void Board::emit_commit_record(Record& rec, HostBlock state, bool verdict) {
  for (size_t i = 0; i < rec.commits.size(); i++) {
    const Commit& c = rec.commits[i];
    boardstream::Item item(0);
    item.slot = static_cast<uint8_t>(i);
    item.set("valid", 1).set("isRVC", c.info.rvc);
    item.set("rfwen", c.info.int_write && c.info.rd != 0).set("fpwen", c.info.fp_write);
    item.set("wpdest", c.info.rd).set("pc", c.pc).set("instr", c.info.bits);
    item.set("robIdx", c.rob).set("lqIdx", c.lq).set("sqIdx", c.sq);
    item.set("isLoad", c.info.is_load).set("isStore", c.info.is_store);
    enc_.add(item);
  }
  for (size_t i = 0; i < rec.commits.size(); i++) {
    boardstream::Item d(14);
    d.slot = static_cast<uint8_t>(i);
    d.set("valid", 1).set("data", rec.commits[i].data);
    enc_.add(d);
  }
  if (o_.fault == RecordFault::kFlip && !done_ && committed_ && instret_ >= o_.fault_at) {
    const uint64_t right = state[o_.flip_word];
    state[o_.flip_word] ^= 1ULL << o_.flip_bit;
    HostBlock ref = state;
    ref[o_.flip_word] = right;
    expect_ = {"FAILED", state[word::kPc], *first_difference(ref, state, rec.commits[0].pc)};
    verdict = true;
  }
  add_state_items(state);
  if (rec.lrsc) {
    boardstream::Item l(13);
    l.set("valid", 1).set("success", rec.lrsc_success);
    enc_.add(l);
  }
  cycle_ += rec.commits.size() + 1;
  last_commit_cycle_ = cycle_;
  last_trap_pc_ = state[word::kPc];
  add_trap_item(false, 0, state[word::kPc]);
  committed_ = true;
  finish_record(verdict);
  if (verdict) done_ = true;
}

void Board::emit_event_record(const HostBlock& after, uint32_t interrupt, uint32_t exception,
                              uint64_t epc, uint32_t inst) {
  flush_held();
  boardstream::Item ev(4);
  ev.set("valid", 1).set("interrupt", interrupt).set("exception", exception);
  ev.set("exceptionPC", epc).set("exceptionInst", inst);
  enc_.add(ev);
  add_state_items(after);
  cycle_ += 1;
  last_trap_pc_ = after[word::kPc];
  add_trap_item(false, 0, after[word::kPc]);
  finish_record(false);
}

void Board::close_record(const HostBlock& state) {
  if (rec_.commits.empty()) return;
  Record rec = std::move(rec_);
  rec_ = Record{};
  pick_record_size();
  if (!done_ && committed_ && instret_ >= o_.fault_at) {
    if (o_.fault == RecordFault::kDropCommit && rec.commits.size() >= 2) {
      std::optional<std::string> line = first_difference(rec.before_last, state, rec.commits[0].pc);
      if (line) {
        rec.commits.pop_back();
        expect_ = {"FAILED", state[word::kPc], *line};
        emit_commit_record(rec, state, true);
        return;
      }
    } else if (o_.fault == RecordFault::kDupCommit && rec.commits.size() < 8 && !rec.lrsc) {
      held_ = std::move(rec);
      held_state_ = state;
      return;
    }
  }
  emit_commit_record(rec, state, false);
}

void Board::flush_held() {
  if (!held_) return;
  Record rec = std::move(*held_);
  held_.reset();
  emit_commit_record(rec, held_state_, false);
}

void Board::stall(uint64_t pc) {
  flush_held();
  const bool before_first = !committed_;
  const uint64_t limit = before_first ? kFirstCommitTimeout : kNoCommitTimeout;
  const uint64_t step = limit / 8;
  const uint64_t start = last_commit_cycle_;
  while (true) {
    cycle_ += step;
    add_state_items(stall_state_);
    last_trap_pc_ = pc;
    add_trap_item(false, 0, pc);
    const bool fires = cycle_ > start + limit;
    if (fires) {
      char buf[200];
      if (before_first)
        snprintf(buf, sizeof buf,
                 "The first instruction of core 0 at 0x%" PRIx64 " does not commit after %" PRIu64
                 " cycles.",
                 kFlashBase, kFirstCommitTimeout);
      else
        snprintf(buf, sizeof buf,
                 "No instruction of core 0 commits for %" PRIu64 " cycles, maybe get stuck",
                 kNoCommitTimeout);
      expect_ = {"FAILED", pc, buf};
    }
    finish_record(fires);
    if (fires) break;
  }
  done_ = true;
}

void Board::end_workload(const HostBlock& s, uint64_t code) {
  flush_held();
  close_record(s);
  flush_held();
  if (done_) return;
  if (o_.packet_fault != PacketFault::kNone) {
    // The host reads nothing before its first group of 256 packets is
    // complete, and a broken packet shifts the next group's first packet
    // into the broken group: keep packet 256 idle and the run's last record
    // after it, so that the host meets the broken packet first.
    flush_checks();
    while (sink_.emitted() <= 256) sink_.emit_idle();
  }
  add_state_items(s);
  cycle_ += 1;
  last_trap_pc_ = s[word::kPc];
  add_trap_item(true, code, s[word::kPc]);
  expect_ = {code == 0 ? "HIT GOOD TRAP" : "FAILED", s[word::kPc], ""};
  finish_record(true);
  done_ = true;
}

void Board::flush_checks() {
  if (pending_checks_ > 0) enc_.check(static_cast<uint8_t>(pending_checks_));
  pending_checks_ = 0;
  for (boardstream::Packet& p : enc_.take_packets()) sink_.emit(std::move(p));
}

int Board::run() {
  HostBlock cur = model_.read_block();
  stall_state_ = cur;
  interrupt_done_.assign(o_.interrupts.size(), false);
  while (!done_) {
    if (o_.fault == RecordFault::kStall && instret_ >= o_.fault_at) {
      close_record(cur);
      if (done_) break;
      stall_state_ = cur;
      stall(cur[word::kPc]);
      break;
    }
    bool raised = false;
    for (size_t i = 0; i < o_.interrupts.size() && !raised; i++) {
      bool to_s = false;
      if (interrupt_done_[i] || instret_ < o_.interrupts[i].at) continue;
      if (!committed_ || !interrupt_enabled(cur, o_.interrupts[i].cause, &to_s)) continue;
      close_record(cur);
      flush_held();
      if (done_) break;
      const uint32_t inst = fetch(cur[word::kPc]);
      model_.raise_interrupt(o_.interrupts[i].cause, to_s);
      HostBlock after = model_.read_block();
      emit_event_record(after, static_cast<uint32_t>(o_.interrupts[i].cause), 0, cur[word::kPc],
                        inst);
      interrupt_done_[i] = true;
      cur = after;
      raised = true;
    }
    if (done_) break;
    if (raised) continue;

    const uint64_t pc = cur[word::kPc];
    const InstrInfo info = decode_instr(fetch(pc));
    if ((!info.rvc && info.bits == kVorelTrap) || (o_.stop_after && instret_ >= *o_.stop_after)) {
      uint64_t code = o_.stop_after && instret_ >= *o_.stop_after ? o_.stop_code : cur[word::kGpr + 10];
      if (o_.fault == RecordFault::kTrapCode) code = o_.fault_code;
      end_workload(cur, code);
      break;
    }
    if (instret_ >= o_.max_steps) {
      fprintf(stderr, "boardsim: the program did not end within %" PRIu64 " instructions (pc 0x%" PRIx64 ")\n",
              o_.max_steps, pc);
      close_record(cur);
      flush_held();
      return 3;
    }
    model_.exec_one();
    HostBlock after = model_.read_block();
    uint64_t cause = 0;
    const bool trap = trapped(cur, after, &cause);
    if (held_) {
      std::optional<std::string> line;
      if (!trap) line = first_difference(after, held_state_, held_->commits[0].pc);
      if (line) {
        Record rec = std::move(*held_);
        held_.reset();
        rec.commits.push_back(rec.commits.back());
        expect_ = {"FAILED", held_state_[word::kPc], *line};
        emit_commit_record(rec, held_state_, true);
        break;
      }
      flush_held();
    }
    if (trap) {
      close_record(cur);
      if (done_) break;
      emit_event_record(after, 0, static_cast<uint32_t>(cause), pc, info.bits);
      cur = after;
      continue;
    }
    Commit c{info, pc, 0, rob_++, lq_, sq_};
    if (info.is_load) lq_++;
    if (info.is_store) sq_++;
    if (info.int_write) c.data = after[word::kGpr + info.rd];
    if (info.fp_write) c.data = after[word::kFpr + info.rd];
    rec_.commits.push_back(c);
    rec_.before_last = cur;
    if (info.is_sc) {
      rec_.lrsc = true;
      rec_.lrsc_success = after[word::kGpr + info.rd] == 0;
    }
    instret_++;
    cur = after;
    if (rec_.commits.size() >= record_size_ || info.is_sc || !committed_) close_record(cur);
  }
  return 0;
}

}  // namespace
}  // namespace boardsim

int main(int argc, char** argv) {
  using namespace boardsim;
  Options o = parse_options(argc, argv);
  signal(SIGPIPE, SIG_IGN);

  ElfImage elf;
  std::string err;
  if (!read_elf_image(o.elf, elf, err)) usage_error(err);

  int fd = open(o.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) usage_error("cannot open " + o.out + ": " + strerror(errno));

  int status = 0;
  try {
    RefModel model(o.model, o.block);
    model.start(kRamSize, kFlash);
    for (const ElfSegment& seg : elf.segments) {
      model.write_memory(seg.paddr, seg.bytes, true);
      if (seg.memsz > seg.bytes.size())
        model.write_memory(seg.paddr + seg.bytes.size(),
                           std::vector<uint8_t>(seg.memsz - seg.bytes.size(), 0), false);
    }
    HostBlock start = model.read_block();
    for (const auto& [w, v] : o.sets) {
      auto sym = elf.symbols.find(v);
      start[w] = sym != elf.symbols.end() ? sym->second : parse_u64(v, "value");
    }
    start[word::kPc] = kFlashBase;
    model.write_block(start);

    PacketSink sink(fd, o.packet_fault, o.packet_index, o.packet_sequence);
    if (o.packet_fault != PacketFault::kNone) sink.emit_idle();
    Board board(o, model, sink);
    status = board.run();
    sink.pad_to_group();

    Expectation e = board.expectation();
    if (status != 0) e = {"none", 0, "end of stream"};
    std::string reader = sink.reader_outcome();
    if (reader == "?") e = {"unknown", 0, ""};
    else if (!reader.empty()) e = {"none", 0, reader};
    if (!o.expect.empty()) {
      FILE* f = fopen(o.expect.c_str(), "w");
      if (f == nullptr) usage_error("cannot write " + o.expect);
      fprintf(f, "verdict: %s\npc: 0x%" PRIx64 "\nline: %s\n", e.verdict.c_str(), e.pc,
              e.line.c_str());
      fclose(f);
    }
    if (sink.reader_gone()) fprintf(stderr, "boardsim: the host closed the channel early\n");
    fprintf(stderr, "boardsim: %" PRIu64 " packets; host must answer: %s at pc = 0x%" PRIx64 "%s%s\n",
            sink.emitted(), e.verdict.c_str(), e.pc, e.line.empty() ? "" : "; ", e.line.c_str());
    model.close();
  } catch (const std::exception& ex) {
    fprintf(stderr, "boardsim: %s\n", ex.what());
    status = 2;
  }
  close(fd);
  return status;
}
