// The checker against an in-process fake REF: every bound function of the
// proxy is replaced by a recording fake, so each scenario states the exact
// REF calls the checker must make, worked out by hand from the replay rules.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "common/common.h"
#include "common/flash.h"
#include "common/ram.h"
#include "cosim/cosim.h"
#include "cosim/diffstate.h"
#include "cosim/goldenmem.h"
#include "cosim/refproxy.h"
#include "cosim/state_trace.h"

namespace {

// ---- the fake REF -------------------------------------------------------------------

namespace fake {

// Each REF call the checker makes appends one formatted line here, and tests compare the whole
// list.
std::vector<std::string> calls;
// The fake REF's register block: regcpy copies it to and from the checker, and exec moves its pc.
CosimRegBlock state;       // the REF's registers
bool critical_answer = false;
// Answers for successive status calls, taken from the front; an empty queue answers 0.
std::deque<int> status_answers;

void record(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
// Formats into 256 bytes, so a longer line is cut off by vsnprintf.
void record(const char *fmt, ...) {
  char line[256];
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(line, sizeof line, fmt, ap);
  va_end(ap);
  calls.emplace_back(line);
}

void init() { record("init"); }
// Copying to the REF replaces the whole block and logs the pc received; copying to the design
// hands the block out. The changed_only flag is logged as 0 or 1.
void regcpy(void *dut, bool direction, bool changed_only) {
  if (direction == COSIM_TO_REF) {
    memcpy(&state, dut, sizeof state);
    record("regcpy to_ref %d pc=%lx", changed_only, state.pc);
  } else {
    memcpy(dut, &state, sizeof state);
    record("regcpy to_dut %d", changed_only);
  }
}
void csrcpy(void *, bool) { record("csrcpy"); }
void memcpy_(uint64_t addr, void *, uint64_t n, bool direction) {
  record("memcpy %lx %lu %d", addr, n, direction);
}
void memcpy_init(uint64_t addr, void *, uint64_t n, bool direction) {
  record("memcpy_init %lx %lu %d", addr, n, direction);
}
void exec(uint64_t n) {
  record("exec %lu", n);
  // Each executed instruction moves the pc by 4, whatever the instruction.
  state.pc += 4 * n;
}
void display() { record("display"); }
void update_config(DynamicConfig *) { record("update_config"); }
void uarchstatus_sync(SyncState *s) {
  record("uarchstatus_sync %lu %lu", s->lrscValid, s->lrscAddr);
}
int32_t store_commit(uint64_t *, uint64_t *, uint8_t *) {
  record("store_commit");
  return 0;
}
void raise_intr(uint64_t no) { record("raise_intr %lx", no); }
void load_flash(const char *path, uint64_t size) {
  record("load_flash %s %lu", path ? path : "(none)", size);
}
void load_flash_v2(const void *, uint64_t size) {
  record("load_flash_v2 %lu", size);
}
int32_t status() {
  int answer = status_answers.empty() ? 0 : status_answers.front();
  if (!status_answers.empty()) status_answers.pop_front();
  record("status %d", answer);
  return answer;
}
void close() { record("close"); }
// Only logs; registers stay as they are, so a test that skips an instruction writing a register
// must set that register in state itself.
void skip_one(bool rvc, bool wen, uint32_t dest, uint64_t data) {
  record("skip_one %d %d %u %lx", rvc, wen, dest, data);
}
void guided_exec(ExecutionGuide *g) {
  record("guided_exec %d %lu mtval=%lx stval=%lx mtval2=%lx htval=%lx "
         "vstval=%lx jump=%d %lx",
         g->force_raise_exception, g->exception_num, g->mtval, g->stval,
         g->mtval2, g->htval, g->vstval, g->force_set_jump_target,
         g->jump_target);
}
void nmi(bool on) { record("nmi %d", on); }
void hvictl(bool on) { record("hvictl %d", on); }
void delegate(InterruptDelegate *d) {
  record("delegate %d %d", d->interrupt_to_hs, d->interrupt_to_vs);
}
// Prints ten bool fields in declaration order, starting at platform_irp_meip. With meip, msip and
// lcofi_req set, the output is 1010000001.
void non_reg(NonRegInterruptPending *p) {
  const bool *f = &p->platform_irp_meip;
  std::string bits;
  for (int i = 0; i < 10; i++) bits += f[i] ? '1' : '0';
  record("non_reg %s", bits.c_str());
}
void mhpm(uint64_t vec) { record("mhpm %lx", vec); }
bool critical() {
  record("critical");
  return critical_answer;
}

// Replaces every function of the proxy: the fakes above where the checker
// may call them, nothing for the functions it must never call.
void install(RefProxy &p) {
// The X-macro over the API list sets every proxy member to null first. Only the fakes assigned
// after it stay bound.
#define COSIM_API_X_CLEAR(slot, name, member, need, result, hp, rp) \
  p.member = nullptr;
  COSIM_API_FUNCTIONS(COSIM_API_X_CLEAR)
#undef COSIM_API_X_CLEAR
  p.ref_init = init;
  p.ref_regcpy = regcpy;
  p.ref_csrcpy = csrcpy;
  p.ref_memcpy = memcpy_;
  p.ref_exec = exec;
  p.ref_reg_display = display;
  p.update_config = update_config;
  p.uarchstatus_sync = uarchstatus_sync;
  p.store_commit = store_commit;
  p.raise_intr = raise_intr;
  p.load_flash_bin = load_flash;
  p.load_flash_bin_v2 = load_flash_v2;
  p.ref_close = close;
  p.ref_skip_one = skip_one;
  p.ref_guided_exec = guided_exec;
  p.ref_memcpy_init = memcpy_init;
  p.raise_nmi_intr = nmi;
  p.virtual_interrupt_is_hvictl_inject = hvictl;
  p.interrupt_delegate = delegate;
  p.non_reg_interrupt_pending = non_reg;
  p.raise_mhpmevent_overflow = mhpm;
  p.raise_critical_error = critical;
}

// Clears the log, zeroes the registers and drops the stored critical and status answers.
void reset() {
  calls.clear();
  memset(&state, 0, sizeof state);
  critical_answer = false;
  status_answers.clear();
}

}  // namespace fake

// A guest RAM image that hands itself out in two pieces.
class TwoPieceMemory : public SimMemory {
 public:
  // 0x300 words, 6144 bytes. The image handed out on demand is two pieces: 0x100 bytes at offset
  // 0, and 8 bytes from words+0x200 at offset 0x1000.
  uint64_t words[0x300] = {};
  uint64_t get_img_size() override { return sizeof words; }
  void clone(CloneCallback cb, bool) override { cb(words, sizeof words); }
  void clone_on_demand(CloneOnDemandCallback cb, bool image_only) override {
    EXPECT_TRUE(image_only);
    cb(0, words, 0x100);
    cb(0x1000, words + 0x200, 8);
  }
  uint64_t *at(uint64_t i) override { return words + i; }
};

// A proxy bound to the test REF library, with all its functions then
// replaced by the fakes.
RefProxy *make_fake_proxy() {
  // The proxy first binds the real test library, found through this environment variable, and then
  // has its functions replaced by the fakes.
  setenv("CHECKER_TEST_REF_DIR", TESTREF_DIR, 1);
  auto *p = new RefProxy(0, 0, "CHECKER_TEST_REF_DIR", TESTREF_FILE);
  fake::install(*p);
  fake::reset();
  return p;
}

using Calls = std::vector<std::string>;

// The member initialiser saves sim_verbose before the constructor body changes it, and the
// destructor restores the saved value.
struct VerboseGuard {
  bool saved = sim_verbose;
  explicit VerboseGuard(bool on) { sim_verbose = on; }
  ~VerboseGuard() { sim_verbose = saved; }
};

// One checker on a record of its own (not the ring).
class Checker : public ::testing::Test {
 protected:
  Cosim c{0};
  CoSimState rec{};

  void SetUp() override {
    c.ref_proxy = make_fake_proxy();
    c.dut_state = &rec;
  }

  // Takes the checker past its first commit (pc 0x80000000 at cycle 10)
  // and forgets the calls that made.
  void start() {
    // One valid commit at cycle 10 passes the checker's first commit. Later tests measure their
    // time-outs from that cycle.
    rec = CoSimState{};
    rec.commit[0].valid = 1;
    rec.commit[0].pc = 0x80000000;
    rec.trap.cycleCnt = 10;
    ASSERT_EQ(c.check_all(), 0);
    ASSERT_TRUE(c.first_commit_done);
    fake::calls.clear();
    rec = CoSimState{};
  }

  // The checker's output is captured, so tests that do not read it stay silent.
  int check_quietly(std::string *out = nullptr) {
    ::testing::internal::CaptureStdout();
    int r = c.check_all();
    std::string text = ::testing::internal::GetCapturedStdout();
    if (out) *out = text;
    return r;
  }
};

// ---- first commit --------------------------------------------------------------------

TEST_F(Checker, FirstCommitLoadsFlashRamAndRegistersThenReplays) {
  // The global RAM and flash devices are swapped for test ones and restored after the loop.
  TwoPieceMemory ram;
  SimMemory *saved_ram = simMemory;
  simMemory = &ram;
  FlashDevice saved_flash = flash_dev;
  // Static, so the flash base pointer stays valid for the whole test.
  static uint8_t flash_bytes[16];
  flash_dev.base = flash_bytes;
  flash_dev.img_size = 16;
  flash_dev.img_path = nullptr;

  struct Case {
    bool has_memcpy_init;
    const char *copy;
  } cases[] = {{true, "memcpy_init"}, {false, "memcpy"}};
  for (const Case &k : cases) {
    Cosim fresh(0);
    fresh.ref_proxy = make_fake_proxy();
    if (!k.has_memcpy_init) fresh.ref_proxy->ref_memcpy_init = nullptr;
    CoSimState r{};
    r.regs_int.gpr[10] = 0xa0;
    r.commit[0].valid = 1;
    r.commit[0].pc = 0x80000000;
    r.commit[0].instr = 0x00000513;
    r.trap.cycleCnt = 40;
    fresh.dut_state = &r;

    ::testing::internal::CaptureStdout();
    EXPECT_EQ(fresh.check_all(), 0);
    std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("The first instruction of core 0 has commited. Cosim "
                       "enabled. \n"),
              std::string::npos);
    std::string c1 = std::string(k.copy) + " 80000000 256 1";
    std::string c2 = std::string(k.copy) + " 80001000 8 1";
    // The expected order is: flash, the two RAM pieces at 0x80000000 (256 bytes) and 0x80001000 (8
    // bytes), then the registers with pc 0x10000000, one step, and the read back.
    EXPECT_EQ(fake::calls, (Calls{"load_flash_v2 16", c1, c2,
                                  "regcpy to_ref 0 pc=10000000", "exec 1",
                                  "regcpy to_dut 0"}))
        << k.copy;
    // The REF got the design's registers; the record keeps its own pc.
    EXPECT_EQ(fake::state.gpr[10], 0xa0u);
    EXPECT_EQ(r.commit[0].pc, 0x80000000u);
    // The checker clears the valid flag of a slot it has replayed.
    EXPECT_EQ(r.commit[0].valid, 0);
    // The history shows the commit at the REF's pc and one group.
    ASSERT_EQ(fresh.diff_state->traces().size(), 1u);
    // The instruction trace keeps the REF's pc, while the group keeps the design's pc.
    EXPECT_EQ(fresh.diff_state->traces()[0].pc, 0x10000000u);
    ASSERT_EQ(fresh.diff_state->groups().size(), 1u);
    EXPECT_EQ(fresh.diff_state->groups()[0].pc, 0x80000000u);
    EXPECT_EQ(fresh.diff_state->groups()[0].count, 1u);
  }
  simMemory = saved_ram;
  flash_dev = saved_flash;
}

// Before the first commit, events are neither forwarded nor cleared: lrsc.valid stays 1 and no REF
// call is made. Cycle 500 is well inside the first-commit window.
TEST_F(Checker, RecordsBeforeTheFirstCommitArePassedOverEventsIncluded) {
  rec.lrsc.valid = 1;
  rec.non_reg_interrupt_pending.valid = 1;
  rec.mhpmevent_overflow.valid = 1;
  rec.critical_error.valid = 1;
  rec.event.valid = 1;
  rec.event.interrupt = 7;
  rec.trap.cycleCnt = 500;
  EXPECT_EQ(c.check_all(), 0);
  EXPECT_TRUE(fake::calls.empty());
  EXPECT_FALSE(c.first_commit_done);
  EXPECT_EQ(rec.lrsc.valid, 1);
}

// ---- commits ---------------------------------------------------------------------------

TEST_F(Checker, SkipWithSkipOne) {
  // The write flag passed to the REF is set for an integer write to a register other than x0, or
  // for any floating-point write, f0 included. The data 0x55 appears as 55.
  struct Case {
    uint8_t rvc, rfwen, fpwen, wpdest;
    const char *call;
  } cases[] = {
      {1, 1, 0, 0, "skip_one 1 0 0 55"},   // writes x0: no register write
      {0, 1, 0, 7, "skip_one 0 1 7 55"},   // writes x7
      {0, 0, 1, 0, "skip_one 0 1 0 55"},   // writes f0
      {0, 0, 0, 3, "skip_one 0 0 3 55"},   // writes nothing
  };
  start();
  for (const Case &k : cases) {
    fake::calls.clear();
    rec = CoSimState{};
    rec.commit[0] = InstrCommit{};
    rec.commit[0].valid = 1;
    rec.commit[0].skip = 1;
    rec.commit[0].isRVC = k.rvc;
    rec.commit[0].rfwen = k.rfwen;
    rec.commit[0].fpwen = k.fpwen;
    rec.commit[0].wpdest = k.wpdest;
    rec.commit_data[0].data = 0x55;
    rec.trap.cycleCnt = 20;
    EXPECT_EQ(c.check_all(), 0) << k.call;
    EXPECT_EQ(fake::calls, (Calls{k.call, "regcpy to_dut 0"}));
  }
}

// Without the REF's own skip function, the checker reads the REF's block, writes the destination
// register and the next pc, sends the block back with changed_only set, and reads it again.
TEST_F(Checker, SkipWithoutSkipOnePatchesTheRegisterBlock) {
  c.ref_proxy->ref_skip_one = nullptr;
  struct Case {
    uint8_t rvc, rfwen, fpwen, wpdest;
    // Starting from pc 0x80000100, the next pc is 0x80000104, or 0x80000102 for a compressed
    // instruction.
    uint64_t next_pc;
  } cases[] = {
      {0, 1, 0, 0, 0x80000104},  // x0 stays 0, pc + 4
      {1, 1, 0, 9, 0x80000102},  // x9 = data, pc + 2
      {0, 0, 1, 4, 0x80000104},  // f4 = data
  };
  start();
  for (const Case &k : cases) {
    fake::reset();
    fake::state.pc = 0x80000100;
    rec = CoSimState{};
    rec.commit[0].valid = 1;
    rec.commit[0].skip = 1;
    rec.commit[0].isRVC = k.rvc;
    rec.commit[0].rfwen = k.rfwen;
    rec.commit[0].fpwen = k.fpwen;
    rec.commit[0].wpdest = k.wpdest;
    rec.commit_data[0].data = 0x77;
    // The design's state after the commit has the value written.
    if (k.rfwen && k.wpdest) rec.regs_int.gpr[k.wpdest] = 0x77;
    if (k.fpwen) rec.regs_fp.fpr[k.wpdest] = 0x77;
    rec.trap.cycleCnt = 20;
    EXPECT_EQ(c.check_all(), 0);
    char to_ref[64];
    snprintf(to_ref, sizeof to_ref, "regcpy to_ref 1 pc=%lx", k.next_pc);
    EXPECT_EQ(fake::calls,
              (Calls{"regcpy to_dut 0", to_ref, "regcpy to_dut 0"}));
    // An integer write to x0 leaves it 0.
    EXPECT_EQ(fake::state.gpr[0], 0u);
    if (k.rfwen && k.wpdest) {
      EXPECT_EQ(fake::state.gpr[k.wpdest], 0x77u);
    }
    if (k.fpwen) {
      EXPECT_EQ(fake::state.fpr[k.wpdest], 0x77u);
    }
  }
}

// A destination of 200 is outside both register files. The REF's registers must match the proxy's
// copy taken before the check.
TEST_F(Checker, SkipWithoutSkipOneLeavesAnOutOfRangeDestinationAlone) {
  c.ref_proxy->ref_skip_one = nullptr;
  start();
  fake::reset();
  rec.commit[0].valid = 1;
  rec.commit[0].skip = 1;
  rec.commit[0].rfwen = 1;
  rec.commit[0].fpwen = 1;
  rec.commit[0].wpdest = 200;
  rec.commit_data[0].data = 0x77;
  rec.trap.cycleCnt = 20;
  CosimRegBlock before = c.ref_proxy->regs;
  EXPECT_EQ(c.check_all(), 0);
  EXPECT_EQ(memcmp(fake::state.gpr, before.gpr, sizeof before.gpr), 0);
  EXPECT_EQ(memcmp(fake::state.fpr, before.fpr, sizeof before.fpr), 0);
}

TEST_F(Checker, CommitsReplayInSlotOrderAndFusedOnesCount) {
  start();
  fake::calls.clear();
  rec.commit[0].valid = 1;
  // Slot 0 stands for three instructions, slot 1 is empty and skipped, slot 2 is a skip, and slot
  // 3 is one more instruction. That is three steps, one skip and a step, 5 in all.
  rec.commit[0].nFused = 2;  // three instructions
  rec.commit[0].pc = 0x80000010;
  rec.commit[2].valid = 1;
  rec.commit[2].skip = 1;
  rec.commit[2].rfwen = 1;
  rec.commit[2].wpdest = 5;
  rec.commit_data[2].data = 9;
  rec.regs_int.gpr[5] = 9;
  rec.commit[3].valid = 1;
  rec.trap.cycleCnt = 30;
  fake::state.gpr[5] = 9;  // the fake's skip_one does not write registers
  EXPECT_EQ(c.check_all(), 0);
  EXPECT_EQ(fake::calls, (Calls{"exec 1", "exec 1", "exec 1",
                                "skip_one 0 1 5 9", "exec 1",
                                "regcpy to_dut 0"}));
  EXPECT_EQ(c.commit_count, 5u);
  EXPECT_EQ(c.diff_state->groups().back().pc, 0x80000010u);
  EXPECT_EQ(c.diff_state->groups().back().count, 5u);
  for (const InstrCommit &slot : rec.commit) EXPECT_EQ(slot.valid, 0);
  // The last commit cycle moves to this record's cycle.
  EXPECT_EQ(c.last_commit_cycle, 30u);
}

TEST_F(Checker, EventsAreForwardedBeforeTheReplay) {
  start();
  struct Case {
    uint8_t sc_success;
    const char *sync;
  } cases[] = {{0, "uarchstatus_sync 1 0"}, {1, "uarchstatus_sync 0 0"}};
  for (const Case &k : cases) {
    fake::calls.clear();
    rec = CoSimState{};
    rec.lrsc.valid = 1;
    rec.lrsc.success = k.sc_success;
    rec.non_reg_interrupt_pending.valid = 1;
    rec.non_reg_interrupt_pending.platform_irp_meip = 1;
    rec.non_reg_interrupt_pending.platform_irp_msip = 2;  // any non-zero
    rec.non_reg_interrupt_pending.lcofi_req = 1;
    rec.mhpmevent_overflow.valid = 1;
    rec.mhpmevent_overflow.mhpmeventOverflowVec = 0x18;
    rec.commit[0].valid = 1;
    rec.trap.cycleCnt = 30;
    EXPECT_EQ(c.check_all(), 0);
    // Events reach the REF in a fixed order before the commit is replayed: reservation, pending
    // interrupts, counter overflow. Each valid flag is then cleared.
    EXPECT_EQ(fake::calls,
              (Calls{k.sync, "non_reg 1010000001", "mhpm 18", "exec 1",
                     "regcpy to_dut 0"}));
    EXPECT_EQ(rec.lrsc.valid, 0);
    EXPECT_EQ(rec.non_reg_interrupt_pending.valid, 0);
    EXPECT_EQ(rec.mhpmevent_overflow.valid, 0);
  }
  // Without the optional functions the events are consumed silently.
  c.ref_proxy->non_reg_interrupt_pending = nullptr;
  c.ref_proxy->raise_mhpmevent_overflow = nullptr;
  fake::calls.clear();
  rec = CoSimState{};
  rec.non_reg_interrupt_pending.valid = 1;
  rec.mhpmevent_overflow.valid = 1;
  rec.trap.cycleCnt = 30;
  EXPECT_EQ(c.check_all(), 0);
  EXPECT_TRUE(fake::calls.empty());
  EXPECT_EQ(rec.non_reg_interrupt_pending.valid, 0);
  EXPECT_EQ(rec.mhpmevent_overflow.valid, 0);
}

// ---- traps ---------------------------------------------------------------------------

TEST_F(Checker, EachExceptionClassIsReplayedItsOwnWay) {
  struct Case {
    uint32_t cause;
    bool guided_bound;
    const char *call;
  } cases[] = {
      {12, true, "guided_exec 1 12 mtval=a1 stval=a2 mtval2=a3 htval=a4 vstval=a5 jump=0 0"},
      {13, true, "guided_exec 1 13 mtval=a1 stval=a2 mtval2=a3 htval=a4 vstval=a5 jump=0 0"},
      {15, true, "guided_exec 1 15 mtval=a1 stval=a2 mtval2=a3 htval=a4 vstval=a5 jump=0 0"},
      {20, true, "guided_exec 1 20 mtval=a1 stval=a2 mtval2=a3 htval=a4 vstval=a5 jump=0 0"},
      {21, true, "guided_exec 1 21 mtval=a1 stval=a2 mtval2=a3 htval=a4 vstval=a5 jump=0 0"},
      {23, true, "guided_exec 1 23 mtval=a1 stval=a2 mtval2=a3 htval=a4 vstval=a5 jump=0 0"},
      {13, false, "exec 1"},
      {19, true, "raise_intr 13"},
      {2, true, "exec 1"},
      {0, true, "exec 1"},
  };
  start();
  for (const Case &k : cases) {
    c.ref_proxy->ref_guided_exec = k.guided_bound ? fake::guided_exec : nullptr;
    fake::calls.clear();
    rec = CoSimState{};
    rec.event.valid = 1;
    rec.event.exception = k.cause;
    rec.event.exceptionPC = 0x80000040;
    rec.event.exceptionInst = 0x0002b283;
    rec.csr.mtval = 0xa1;
    rec.csr.stval = 0xa2;
    rec.hcsr.mtval2 = 0xa3;
    rec.hcsr.htval = 0xa4;
    rec.hcsr.vstval = 0xa5;
    // The REF's trap values after the trap, as the design's.
    fake::state.mtval = 0xa1;
    fake::state.stval = 0xa2;
    fake::state.mtval2 = 0xa3;
    fake::state.htval = 0xa4;
    fake::state.vstval = 0xa5;
    // Only the trap is replayed, and every commit slot is dropped.
    rec.commit[0].valid = 1;
    rec.commit[1].valid = 1;
    rec.commit[7].valid = 1;
    rec.trap.cycleCnt = 30;
    EXPECT_EQ(c.check_all(), 0) << k.call;
    // Exactly one replay call is made for a trap, then the read back; none of the three valid
    // commit slots is stepped.
    EXPECT_EQ(fake::calls, (Calls{k.call, "regcpy to_dut 0"})) << k.cause;
    EXPECT_EQ(rec.event.valid, 0);
    for (const InstrCommit &slot : rec.commit) EXPECT_EQ(slot.valid, 0);
    const CommitTrace &last = c.diff_state->traces().back();
    EXPECT_STREQ(const_cast<CommitTrace &>(last).get_type(), "exception");
    EXPECT_EQ(last.pc, 0x80000040u);
    EXPECT_EQ(last.inst, 0x0002b283u);
  }
  // The ring slot comes round again with nothing new in it: the dropped
  // commits are not replayed.
  fake::calls.clear();
  // A later check with no new valid entry makes no REF call.
  rec.trap.cycleCnt = 40;
  EXPECT_EQ(c.check_all(), 0);
  EXPECT_TRUE(fake::calls.empty());
  // The exception records did not move the last commit cycle from start's 10.
  EXPECT_EQ(c.last_commit_cycle, 10u);  // traps do not restart the timer
}

TEST_F(Checker, InterruptsPassFlagsDelegationAndCause) {
  struct Case {
    const char *name;
    uint8_t nmi, hvictl;
    uint64_t virt, priv;
    bool nmi_bound, hvictl_bound, delegate_bound;
    Calls calls;
    const char *notice;
  } cases[] = {
      {"machine", 0, 0, 0, 3, true, true, true,
       {"nmi 0", "hvictl 0", "delegate 0 0", "raise_intr 8000000000000007"}, nullptr},
      {"nmi", 1, 0, 0, 3, true, true, true,
       {"nmi 1", "hvictl 0", "delegate 0 0", "raise_intr 8000000000000007"}, nullptr},
      {"nmi wins over hvictl", 1, 1, 0, 3, true, true, true,
       {"nmi 1", "hvictl 0", "delegate 0 0", "raise_intr 8000000000000007"}, nullptr},
      {"hvictl to vs", 0, 1, 1, 1, true, true, true,
       {"nmi 0", "hvictl 1", "delegate 0 1", "raise_intr 8000000000000007"}, nullptr},
      {"to hs", 0, 0, 0, 1, true, true, true,
       {"nmi 0", "hvictl 0", "delegate 1 0", "raise_intr 8000000000000007"}, nullptr},
      {"no nmi function", 1, 0, 0, 3, false, true, true,
       {"hvictl 0", "delegate 0 0", "raise_intr 8000000000000007"},
       "No NMI interrupt is triggered.\n"},
      {"no hvictl function", 0, 1, 0, 3, true, false, false,
       {"nmi 0", "raise_intr 8000000000000007"},
       "Virtual interrupt without hvictl register injection.\n"},
  };
  start();
  for (const Case &k : cases) {
    c.ref_proxy->raise_nmi_intr = k.nmi_bound ? fake::nmi : nullptr;
    c.ref_proxy->virtual_interrupt_is_hvictl_inject =
        k.hvictl_bound ? fake::hvictl : nullptr;
    c.ref_proxy->interrupt_delegate = k.delegate_bound ? fake::delegate : nullptr;
    fake::calls.clear();
    rec = CoSimState{};
    rec.event.valid = 1;
    rec.event.interrupt = 7;
    // An interrupt takes precedence over the exception, which is never raised.
    rec.event.exception = 13;  // ignored: an interrupt is set
    rec.event.hasNMI = k.nmi;
    rec.event.virtualInterruptIsHvictlInject = k.hvictl;
    rec.event.exceptionPC = 0x80000080;
    rec.hcsr.virtMode = k.virt;
    rec.csr.privilegeMode = k.priv;
    fake::state.v = k.virt;  // where the REF went, as the design
    fake::state.mode = k.priv;
    rec.commit[0].valid = 1;
    rec.commit[4].valid = 1;
    rec.trap.cycleCnt = 30;
    std::string out;
    EXPECT_EQ(check_quietly(&out), 0) << k.name;
    Calls want = k.calls;
    want.push_back("regcpy to_dut 0");
    EXPECT_EQ(fake::calls, want) << k.name;
    EXPECT_EQ(out, k.notice ? k.notice : "") << k.name;
    for (const InstrCommit &slot : rec.commit) EXPECT_EQ(slot.valid, 0);
    auto &last = const_cast<CommitTrace &>(c.diff_state->traces().back());
    EXPECT_STREQ(last.get_type(), "interrupt");
    EXPECT_EQ(static_cast<InterruptTrace &>(last).cause, 7u);
  }
}

// ---- critical errors, time-outs ------------------------------------------------------

TEST_F(Checker, CriticalErrorAgreedAndDisagreed) {
  struct Case {
    uint8_t dut;
    bool ref_bound, ref_answer;
    uint64_t code;
    const char *line;
  } cases[] = {
      {1, true, true, 0,
       "Core 0 dump: \33[31mHIT CRITICAL ERROR: please check if software "
       "cause a double trap. \n\33[0m"},
      {0, true, false, 0,
       "Core 0 dump: \33[31mHIT CRITICAL ERROR: please check if software "
       "cause a double trap. \n\33[0m"},
      {1, true, false, 2, "Core 0 dump: DUT critical_error diff REF \n"},
      {0, true, true, 2, "Core 0 dump: DUT critical_error diff REF \n"},
      {1, false, false, 2, "Core 0 dump: DUT critical_error diff REF \n"},
  };
  VerboseGuard v(true);
  start();
  for (const Case &k : cases) {
    c.ref_proxy->raise_critical_error = k.ref_bound ? fake::critical : nullptr;
    fake::critical_answer = k.ref_answer;
    fake::calls.clear();
    rec = CoSimState{};
    rec.critical_error.valid = 1;
    rec.critical_error.criticalError = k.dut;
    rec.commit[0].valid = 1;
    rec.trap.cycleCnt = 30;
    std::string out;
    // The record is still replayed and compared.
    EXPECT_EQ(check_quietly(&out), 0);
    Calls want = {"exec 1", "regcpy to_dut 0"};
    if (k.ref_bound) want.insert(want.begin(), "critical");
    // For code 2 the display call sits before the step and the read back.
    if (k.code == 2) want.insert(want.end() - 2, "display");  // report head
    EXPECT_EQ(fake::calls, want) << k.line;
    EXPECT_NE(out.find(k.line), std::string::npos) << out;
    EXPECT_EQ(rec.trap.hasTrap, 1);
    EXPECT_EQ(rec.trap.code, k.code);
    // The checker does not clear the critical-error valid flag.
    EXPECT_EQ(rec.critical_error.valid, 1);  // left set
  }
}

TEST_F(Checker, FirstCommitTimeoutBoundary) {
  VerboseGuard v(true);
  // The first commit may wait up to 15000 cycles: cycle 15000 passes and 15001 fails. The failure
  // message names pc 0x10000000 and the REF display.
  rec.trap.cycleCnt = 15000;
  EXPECT_EQ(check_quietly(), 0);
  rec.trap.cycleCnt = 15001;
  std::string out;
  EXPECT_EQ(check_quietly(&out), 1);
  EXPECT_EQ(out.rfind("The first instruction of core 0 at 0x10000000 does not "
                      "commit after 15000 cycles.\n", 0), 0u)
      << out;
  EXPECT_NE(out.find("==============  REF Regs  =============="),
            std::string::npos);
  EXPECT_EQ(fake::calls, (Calls{"display"}));
}

TEST_F(Checker, WaitingCoreRestartsTheFirstCommitWindow) {
  rec.trap.cycleCnt = 10000;
  // A waiting core restarts the window at cycle 10000, so 25000 still passes and 25001 fails.
  rec.trap.hasWFI = 1;
  EXPECT_EQ(check_quietly(), 0);
  rec.trap.hasWFI = 0;
  rec.trap.cycleCnt = 25000;
  EXPECT_EQ(check_quietly(), 0);
  rec.trap.cycleCnt = 25001;
  EXPECT_EQ(check_quietly(), 1);
}

TEST_F(Checker, NoCommitTimeoutBoundary) {
  VerboseGuard v(true);
  start();  // last commit at cycle 10
  // The limit is 3840000 cycles after the last commit at cycle 10. On failure, the REF steps once
  // more before its display.
  rec.trap.cycleCnt = 10 + 3840000;
  EXPECT_EQ(check_quietly(), 0);
  EXPECT_TRUE(fake::calls.empty());
  rec.trap.cycleCnt = 10 + 3840001;
  std::string out;
  EXPECT_EQ(check_quietly(&out), 1);
  EXPECT_EQ(out.rfind("No instruction of core 0 commits for 3840000 cycles, "
                      "maybe get stuck\n(please also check whether a fence.i "
                      "instruction requires more than 3840000 cycles to flush "
                      "the icache)\nLet REF run one more instruction.\n", 0),
            0u)
      << out;
  EXPECT_EQ(fake::calls, (Calls{"exec 1", "display"}));
}

// ---- mismatch report -----------------------------------------------------------------

TEST_F(Checker, MismatchReportsHistoryRefRegistersAndTheRegister) {
  VerboseGuard v(true);
  start();
  fake::calls.clear();
  rec.csr.privilegeMode = 3;
  // The REF's a0 stays 0, so the report gives right as 0 (the REF) and wrong as 5 (the design).
  rec.regs_int.gpr[10] = 5;  // the design wrote a0, the REF did not
  rec.commit[0].valid = 1;
  rec.commit[0].pc = 0x80000004;
  rec.commit[0].instr = 0x00500513;
  rec.trap.cycleCnt = 30;
  std::string out;
  EXPECT_EQ(check_quietly(&out), 1);
  EXPECT_EQ(fake::calls, (Calls{"exec 1", "regcpy to_dut 0", "display"}));
  const char *in_order[] = {
      "\n==============  In the last commit group  ==============\n",
      "the first commit instr pc of DUT is 0x0000000080000000\n"
      "the first commit instr pc of REF is 0x0000000010000000\n",
      "\n============== Commit Group Trace (Core 0) ==============\n",
      "commit group [01]: pc 0080000004 cmtcnt 1 <--\n",
      "\n============== Commit Instr Trace ==============\n",
      "[01] commit pc 0000000010000004 inst 00500513",
      "\n==============  REF Regs  ==============\n",
      "privilegeMode: 3\n",
      "     a0 different at pc = 0x0080000004, right= 0x0000000000000000, "
      "wrong = 0x0000000000000005\n",
  };
  // Each piece is searched for from the end of the previous match, so the test checks their order
  // as well as their presence.
  size_t at = 0;
  for (const char *piece : in_order) {
    size_t found = out.find(piece, at);
    ASSERT_NE(found, std::string::npos) << piece << "\n--- in ---\n" << out;
    at = found + strlen(piece);
  }
}

TEST_F(Checker, QuietReportPrintsOnlyWhatTheRefPrints) {
  VerboseGuard v(false);
  start();
  rec.regs_int.gpr[10] = 5;
  rec.commit[0].valid = 1;
  rec.trap.cycleCnt = 30;
  std::string out;
  // With sim_verbose off, nothing reaches stdout from the checker itself, but the REF's display is
  // still called.
  EXPECT_EQ(check_quietly(&out), 1);
  EXPECT_EQ(out, "");
  EXPECT_EQ(fake::calls.back(), "display");
}

// ---- the run's answer over the ring ----------------------------------------------------

class Ring : public ::testing::Test {
 protected:
  // Stdout stays captured from SetUp to TearDown, so ring runs print nothing. The test that reads
  // it re-arms the capture before it ends.
  void SetUp() override {
    ::testing::internal::CaptureStdout();
    cosim_init();
    cosim[0]->ref_proxy = make_fake_proxy();
  }
  void TearDown() override {
    cosim_finish();
    ::testing::internal::GetCapturedStdout();
  }
  // Record i of core 0's ring.
  CoSimState &slot(int i) { return *diffstate_buffer[0]->get(0, i); }
  // Record i commits one instruction and ends with `code` when `trap`.
  void commit_record(int i, bool trap = false, int64_t code = 0) {
    // Record i commits one instruction at 0x80000000 + 4*i in cycle 10 + i.
    slot(i).commit[0].valid = 1;
    slot(i).commit[0].pc = 0x80000000 + 4 * i;
    slot(i).trap.cycleCnt = 10 + i;
    slot(i).trap.hasTrap = trap;
    slot(i).trap.code = static_cast<uint64_t>(code);
  }
};

TEST_F(Ring, TrapCodesEndTheRun) {
  struct Case {
    int64_t code;
    int answer;
  } cases[] = {{0, 0}, {1, 1}, {5, 5}, {7, 7}, {8, 1}, {9, 1}, {-2, 1}};
  for (const Case &k : cases) {
    cosim_finish();
    cosim_init();
    cosim[0]->ref_proxy = make_fake_proxy();
    commit_record(0, true, k.code);
    commit_record(1);  // not checked
    EXPECT_EQ(cosim_nstep(2, true), k.answer) << k.code;
    EXPECT_EQ(cosim_dut_state(), &slot(0));
    EXPECT_EQ(slot(1).commit[0].valid, 1);
  }
}

TEST_F(Ring, TrapCodeMinusOneAndNoTrapGoOn) {
  commit_record(0, true, -1);
  commit_record(1);
  // Code -1 and a record without a trap both mean the run goes on, answered as -1. A count of 0 or
  // below checks nothing and leaves the current record as it was.
  EXPECT_EQ(cosim_nstep(2, true), -1);
  EXPECT_EQ(cosim_dut_state(), &slot(1));
  EXPECT_EQ(cosim_nstep(0, true), -1);
  EXPECT_EQ(cosim_nstep(-3, true), -1);
  EXPECT_EQ(cosim_dut_state(), &slot(1));
}

TEST_F(Ring, FailedCheckAnswersTwoAndStops) {
  commit_record(0);
  commit_record(1);
  slot(1).regs_int.gpr[1] = 1;  // ra differs from the REF
  commit_record(2, true, 0);
  // Record 1 fails its comparison, so the run answers 2 and never reaches record 2's trap.
  EXPECT_EQ(cosim_nstep(3, true), 2);
  EXPECT_EQ(cosim_dut_state(), &slot(1));
  // Without checking, the same records only meet the end test.
  cosim_finish();
  cosim_init();
  cosim[0]->ref_proxy = make_fake_proxy();
  commit_record(0);
  commit_record(1);
  slot(1).regs_int.gpr[1] = 1;
  commit_record(2, true, 0);
  // Without checking, no REF call is made and record 2's trap code 0 ends the run with 0.
  EXPECT_EQ(cosim_nstep(3, false), 0);
  EXPECT_TRUE(fake::calls.empty());
}

TEST_F(Ring, CriticalErrorBothSidesAgreeEndsAsGoodEnd) {
  cosim[0]->ref_proxy->raise_critical_error = fake::critical;
  fake::critical_answer = true;
  commit_record(0);
  commit_record(1);
  slot(1).critical_error.valid = 1;
  slot(1).critical_error.criticalError = 1;
  commit_record(2);
  // Both sides reporting the critical error end the run at record 1 as a good end, 0.
  EXPECT_EQ(cosim_nstep(3, true), 0);
  EXPECT_EQ(cosim_dut_state(), &slot(1));
}

TEST_F(Ring, StatusOfTheRefCanEndTheRun) {
  struct Case {
    std::deque<int> answers;
    int result;
    size_t asked;
  } cases[] = {
      {{0}, -1, 1},      // runs on
      {{3, 4}, 4, 2},    // asked twice, the second answer ends the run
      {{3, -1}, -1, 2},  // the second answer withdraws it
      {{3, 0}, 0, 2},    // 0 on the second ask is a good end
  };
  for (const Case &k : cases) {
    cosim_finish();
    cosim_init();
    cosim[0]->ref_proxy = make_fake_proxy();
    cosim[0]->ref_proxy->ref_status = fake::status;
    fake::status_answers = k.answers;
    commit_record(0);
    EXPECT_EQ(cosim_nstep(1, true), k.result);
    size_t asked = 0;
    for (const std::string &call : fake::calls)
      asked += call.rfind("status", 0) == 0;
    EXPECT_EQ(asked, k.asked);
  }
  // A record with a trap does not ask.
  cosim_finish();
  cosim_init();
  cosim[0]->ref_proxy = make_fake_proxy();
  cosim[0]->ref_proxy->ref_status = fake::status;
  commit_record(0, true, -1);
  EXPECT_EQ(cosim_nstep(1, true), -1);
  for (const std::string &call : fake::calls) EXPECT_NE(call.rfind("status", 0), 0u);
}

TEST_F(Ring, SingleStepEntryPoints) {
  commit_record(0);
  commit_record(1, true, 6);
  slot(1).regs_int.gpr[3] = 3;  // gp differs from the REF
  // cosim_set_dut takes record 0 without checking it. A record without a trap reports state -1.
  cosim_set_dut();              // takes record 0 without checking it
  EXPECT_EQ(cosim_dut_state(), &slot(0));
  EXPECT_EQ(cosim_state(), -1);
  EXPECT_TRUE(fake::calls.empty());
  EXPECT_EQ(cosim[0]->step(), 0);  // checks the current record
  // cosim_step moves on to record 1, whose gp disagrees, so it returns 1. The state then shows
  // record 1's code 6.
  EXPECT_EQ(cosim_step(), 1);      // record 1 disagrees
  EXPECT_EQ(cosim_state(), 6);
  cosim[0]->raise_trap(-1);
  EXPECT_EQ(cosim_state(), -1);
  // raise_trap(-1) stores the code as all ones in the current record.
  EXPECT_EQ(slot(1).trap.code, ~0ULL);
}

TEST_F(Ring, StateTraceEntryPoints) {
  // Without a trace file both do nothing.
  cosim_trace_read();
  cosim_trace_write(3);

  char dir[] = "/tmp/cosim-traceXXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  for (int i = 0; i < 3; i++) slot(i).trap.instrCnt = 100 + i;
  // With the index reset, the writer names its file 0.bin. Deleting it flushes the three records
  // written, so the file holds exactly three records.
  DiffTrace<CoSimState>::trace_index = 0;
  cosim[0]->trace_file = new DiffTrace<CoSimState>(dir, false, 100);
  cosim_trace_write(3);
  delete cosim[0]->trace_file;  // writes the partly filled file
  const std::string file = std::string(dir) + "/0.bin";
  EXPECT_EQ(std::filesystem::file_size(file), 3 * sizeof(CoSimState));

  DiffTrace<CoSimState>::trace_index = 0;
  cosim[0]->trace_file = new DiffTrace<CoSimState>(dir, true);
  CoSimState got{};
  cosim[0]->dut_state = &got;
  // Reads return the records in the order written: instrCnt 100, then 101.
  cosim_trace_read();
  EXPECT_EQ(got.trap.instrCnt, 100u);
  cosim_trace_read();
  EXPECT_EQ(got.trap.instrCnt, 101u);
  cosim[0]->dut_state = &slot(0);
  std::filesystem::remove_all(dir);
}

TEST_F(Ring, StatisticsLines) {
  VerboseGuard v(true);
  commit_record(0);
  slot(0).trap.instrCnt = 1000;
  slot(0).trap.cycleCnt = 4000;
  EXPECT_EQ(cosim_nstep(1, false), -1);
  // The snapshot keeps record 0's counts, 1000 instructions in 4000 cycles. The whole-run IPC is
  // 1600/5000 = 0.32. The warm-up IPC uses the differences, 600/1000 = 0.6.
  cosim_warmup_snapshot();
  commit_record(1);
  slot(1).trap.instrCnt = 1600;
  slot(1).trap.cycleCnt = 5000;
  EXPECT_EQ(cosim_nstep(1, false), -1);
  std::string early = ::testing::internal::GetCapturedStdout();
  ::testing::internal::CaptureStdout();
  cosim_display_stats();
  cosim_warmup_display_stats();
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "\33[35mCore-0 instrCnt = 1600, cycleCnt = 5000, IPC = 0.320000\n\33[0m"
            "\33[35mCore-0(Soft Warmup) instrCnt = 600, cycleCnt = 1000, IPC = "
            "0.600000\n\33[0m");
  ::testing::internal::CaptureStdout();
}

// ---- golden-memory helpers ---------------------------------------------------------------

// A 1 MiB guest RAM image for golden memory to copy.
class SmallMemory : public SimMemory {
 public:
  // A 1 MiB image with nothing to clone; golden memory gets its own memory of that size.
  SmallMemory() : SimMemory(1 << 20) {}
  uint64_t get_img_size() override { return 0; }
  void clone(CloneCallback cb, bool) override { cb(nullptr, 0); }
  uint64_t *at(uint64_t) override { return nullptr; }
};

class GoldenMemory : public ::testing::Test {
 protected:
  SmallMemory ram;
  SimMemory *saved = simMemory;
  void SetUp() override {
    simMemory = &ram;
    init_goldenmem();
  }
  void TearDown() override {
    goldenmem_finish();
    simMemory = saved;
  }
  void put(uint64_t addr, uint64_t value) {
    // Golden memory starts at guest address 0x80000000.
    memcpy(pmem + (addr - 0x80000000), &value, 8);
  }
};

TEST_F(GoldenMemory, SecondStageWalk) {
  // Sv39x4: root table at 0x80010000, then 0x80011000 and 0x80012000.
  const uint64_t gpa = 0x140203000;  // root index 5, then 1, then 3
  // Mode 8 sits in bits 63:60 and the root table's page number, 0x80010, sits in the low bits.
  const uint64_t hgatp = (8ULL << 60) | 0x80010;
  const uint64_t leaf = (0x12345ULL << 10) | 0xcf;
  // A non-leaf entry is the next table's page number shifted left by 10 with only the valid bit
  // set.
  put(0x80010000 + 8 * 5, (0x80011ULL << 10) | 1);
  put(0x80011000 + 8 * 1, (0x80012ULL << 10) | 1);
  put(0x80012000 + 8 * 3, leaf);
  S2xlateResult r = do_s2xlate(&hgatp, gpa);
  EXPECT_EQ(r.pte, leaf);
  EXPECT_EQ(r.level, 0);

  // A readable entry one level up is a 2 MiB leaf.
  put(0x80011000 + 8 * 1, (0x80200ULL << 10) | 0x3);
  r = do_s2xlate(&hgatp, gpa);
  EXPECT_EQ(r.pte, (0x80200ULL << 10) | 0x3);
  EXPECT_EQ(r.level, 1);

  // An invalid root entry ends the walk at the root level.
  r = do_s2xlate(&hgatp, 0x40203000);  // root index 1: never written
  EXPECT_EQ(r.pte, 0u);
  EXPECT_EQ(r.level, 2);

  // Bare: the address itself, as a leaf at level 0.
  const uint64_t bare = 0;
  r = do_s2xlate(&bare, 0x12345678);
  // A bare hgatp treats the address as the leaf: 0x12345678 >> 12 = 0x12345, shifted left by 10,
  // gives 0x48d1400.
  EXPECT_EQ(r.pte, 0x48d1400u);
  EXPECT_EQ(r.level, 0);
}

TEST_F(GoldenMemory, OneTimeDumpAtCycleOneHundred) {
  for (int i = 0; i < 8; i++) put(0x80000100 + 8 * i, 0x1111111111111111ULL * (i + 1));
  VerboseGuard v(true);
  initDump = false;
  Cosim c(0);
  c.ref_proxy = make_fake_proxy();
  c.golden_dump_addr = 0x80000100;
  CoSimState rec{};
  c.dut_state = &rec;
  struct Step {
    uint64_t cycle;
    bool dumps;
  } steps[] = {{99, false}, {100, true}, {101, false}, {5000, false}};
  // The eight words at golden_dump_addr are printed once, at cycle 100 only, as one hex string.
  // The flag then stays set. Cycle 5000 is still inside the first-commit window, so no time-out is
  // reported.
  for (const Step &s : steps) {
    rec.trap.cycleCnt = s.cycle;
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(c.check_all(), 0);
    std::string out = ::testing::internal::GetCapturedStdout();
    std::string want;
    if (s.dumps)
      want = "============== Init =============== time = 100\ndata: "
             "1111111111111111222222222222222233333333333333334444444444444444"
             "5555555555555555666666666666666677777777777777778888888888888888\n";
    EXPECT_EQ(out, want) << s.cycle;
  }
  EXPECT_TRUE(initDump);
}

}  // namespace
