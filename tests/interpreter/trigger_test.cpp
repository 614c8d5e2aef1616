// Debug triggers: the tdata1 write rules, address and data matching by
// privilege, chains, re-entrancy and the actions.
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "cpu/cpu.h"
#include "csr_ops.h"
#include "intr.h"
#include "isa-def.h"
#include "isa.h"
#include "test_util.h"
#include "trigger.h"
#include "utils.h"
#include "guest_context.h"

namespace {

// Each test gets a fresh model, with no pending interrupts, cleared AIA state, and M mode with V =
// 0.
class Trig : public ::testing::Test {
 protected:
  void SetUp() override {
    cosim_set_ramsize(0x100000);
    cosim_init();
    cpu.non_reg_interrupt_pending = {};
    cpu.fromaia = {};
    cpu.mode = MODE_M;
    cpu.v = 0;
  }
  void TearDown() override { context_idx = -1; }
};

// mcontrol6 tdata1 from its fields.
struct Mc6 {
  bool load = false, store = false, execute = false;
  bool m = false, s = false, u = false, vs = false, vu = false;
  int match = 0, action = 0;
  bool chain = false, select = false;
  // Packs the fields as the tests expect: type 6 in bits 63:60, load, store and execute in bits
  // 0-2, u bit 3, s bit 4, m bit 6, match from bit 7, chain bit 11, action from bit 12, select bit
  // 21, vu bit 23 and vs bit 24. For example {.load, .u} gives 0x6000000000000009.
  word_t word() const {
    return (6ULL << 60) | (word_t)load | ((word_t)store << 1) |
           ((word_t)execute << 2) | ((word_t)u << 3) | ((word_t)s << 4) |
           ((word_t)m << 6) | ((word_t)match << 7) | ((word_t)chain << 11) |
           ((word_t)action << 12) | ((word_t)select << 21) | ((word_t)vu << 23) |
           ((word_t)vs << 24);
  }
};

// tselect is written first, because the tdata writes go to whichever trigger it selects.
void program(int idx, word_t tdata1, word_t tdata2) {
  csr_write(CSR_TSELECT, (word_t)idx);
  csr_write(CSR_TDATA1, tdata1);
  csr_write(CSR_TDATA2, tdata2);
}

// Runs mcontrol6 matching over every trigger in cpu.TM for the current cpu.mode and cpu.v, and
// returns the resulting action.
int check(int op, word_t addr, word_t data = 0) {
  return check_triggers_mcontrol6(cpu.TM, op, addr, data);
}

TEST_F(Trig, WriteRulesLegaliseFields) {
  // Each row gives a raw tdata1 write and the value that must read back. The last row also sets
  // bits 5, 16-18, 22, 25, 26 and 59 and expects all of them to be gone.
  struct Case {
    const char *what;
    word_t written;
    word_t stored;
  } cases[] = {
      {"match NAPOT stores 0", (Mc6{.load = true, .u = true, .match = 1}.word()),
       (Mc6{.load = true, .u = true}.word())},
      {"match 2 kept", (Mc6{.store = true, .match = 2}.word()), (Mc6{.store = true, .match = 2}.word())},
      {"match 4 stores 0", (Mc6{.store = true, .match = 4}.word()), (Mc6{.store = true}.word())},
      {"action 2 stores 0", (Mc6{.execute = true, .action = 2}.word()), (Mc6{.execute = true}.word())},
      {"action 1 kept", (Mc6{.execute = true, .action = 1}.word()),
       (Mc6{.execute = true, .action = 1}.word())},
      {"select stores 0", (Mc6{.load = true, .select = true}.word()), (Mc6{.load = true}.word())},
      {"size, hit, uncertain and dmode dropped",
       (Mc6{.load = true, .vs = true, .vu = true}.word()) | (7ULL << 16) | (1ULL << 22) |
           (1ULL << 25) | (1ULL << 26) | (1ULL << 5) | (1ULL << 59),
       (Mc6{.load = true, .vs = true, .vu = true}.word())},
  };
  for (const auto &c : cases) {
    // init_isa resets the trigger state, so each row's write starts from the same reset value.
    init_isa();
    csr_write(CSR_TDATA1, c.written);
    EXPECT_EQ(csr_read(CSR_TDATA1), c.stored) << c.what;
  }
}

TEST_F(Trig, DisablingKeepsOnlyDmodeAndOtherTypesAreIgnored) {
  csr_write(CSR_TDATA1, (Mc6{.load = true}.word()));
  // Sets bit 59 directly, bypassing the write rules, because no csr_write can set it.
  cpu.TM->triggers[0].tdata1 |= 1ULL << 59;  // as a state copy could leave it
  csr_write(CSR_TDATA1, 0);
  // Writing 0 keeps only type 15 in bits 63:60 and bit 59, giving 0xf8 in the top byte.
  EXPECT_EQ(csr_read(CSR_TDATA1), 0xf800000000000000ULL);
  csr_write(CSR_TDATA1, (Mc6{.load = true}.word()));
  // The Mc6 write above cleared bit 59, so this write reads back as type 15 alone, and its low
  // bits are dropped as well.
  csr_write(CSR_TDATA1, 0xf000000000000fffULL);
  EXPECT_EQ(csr_read(CSR_TDATA1), 0xf000000000000000ULL);
  // legacy, mcontrol and the other unsupported types: ignored
  csr_write(CSR_TDATA1, (Mc6{.store = true}.word()));
  // Writes of types 1, 2, 7 and 8 all leave the store trigger as it was.
  for (word_t type : {1, 2, 7, 8})
    csr_write(CSR_TDATA1, (type << 60) | 0x7f);
  EXPECT_EQ(csr_read(CSR_TDATA1), (Mc6{.store = true}.word()));
  // icount, itrigger, etrigger are not offered by tinfo: ignored
  for (word_t type : {3, 4, 5})
    csr_write(CSR_TDATA1, (type << 60) | 0x7f);
  EXPECT_EQ(csr_read(CSR_TDATA1), (Mc6{.store = true}.word()));
}

TEST_F(Trig, SelectAndDataWordsFollowTselect) {
  program(1, (Mc6{.load = true}.word()), 0x1111);
  program(2, (Mc6{.store = true}.word()), 0x2222);
  // Out-of-range selects are dropped, so tselect keeps 2 and tdata2 still reads trigger 2's
  // 0x2222.
  csr_write(CSR_TSELECT, 5);  // ignored
  EXPECT_EQ(csr_read(CSR_TSELECT), 2u);
  csr_write(CSR_TSELECT, 4);  // ignored: four triggers
  EXPECT_EQ(csr_read(CSR_TSELECT), 2u);
  EXPECT_EQ(csr_read(CSR_TDATA2), 0x2222u);
  csr_write(CSR_TSELECT, 1);
  EXPECT_EQ(csr_read(CSR_TDATA1), (Mc6{.load = true}.word()));
  EXPECT_EQ(csr_read(CSR_TDATA2), 0x1111u);
  // Switching tselect to 1 leaves trigger 2's own tdata1 in place.
  EXPECT_EQ(cpu.TM->triggers[2].tdata1, (Mc6{.store = true}.word()));
}

TEST_F(Trig, AddressMatchByPrivilege) {
  const word_t addr = 0x80001000;
  // match 0 means an exact address. The trigger fires only for loads in U (V = 0) at exactly addr.
  program(0, (Mc6{.load = true, .u = true}.word()), addr);
  struct Case {
    const char *what;
    int mode, v, op;
    word_t addr;
    int expect;
  } cases[] = {
      {"load in U at the address", MODE_U, 0, TRIG_OP_LOAD, addr, TRIG_ACTION_BKPT_EXCPT},
      {"load in U elsewhere", MODE_U, 0, TRIG_OP_LOAD, addr + 8, TRIG_ACTION_NONE},
      {"store in U at the address", MODE_U, 0, TRIG_OP_STORE, addr, TRIG_ACTION_NONE},
      {"fetch in U at the address", MODE_U, 0, TRIG_OP_EXECUTE, addr, TRIG_ACTION_NONE},
      {"load in S at the address", MODE_S, 0, TRIG_OP_LOAD, addr, TRIG_ACTION_NONE},
      {"load in VU at the address", MODE_U, 1, TRIG_OP_LOAD, addr, TRIG_ACTION_NONE},
      {"timing never matches", MODE_U, 0, TRIG_OP_LOAD | TRIG_OP_TIMING, addr,
       TRIG_ACTION_NONE},
  };
  for (const auto &c : cases) {
    // Mode and V are written directly, because check reads them without any MMU update.
    cpu.mode = (uint64_t)c.mode;
    cpu.v = (uint64_t)c.v;
    EXPECT_EQ(check(c.op, c.addr), c.expect) << c.what;
  }
  // vu / vs bits select the virtualised modes
  cpu.mode = MODE_M;
  cpu.v = 0;
  // Only vs and store are set, so the trigger fires in S with V = 1 but not in S with V = 0.
  program(0, (Mc6{.store = true, .vs = true}.word()), addr);
  cpu.mode = MODE_S;
  cpu.v = 1;
  EXPECT_EQ(check(TRIG_OP_STORE, addr), TRIG_ACTION_BKPT_EXCPT);
  cpu.v = 0;
  EXPECT_EQ(check(TRIG_OP_STORE, addr), TRIG_ACTION_NONE);
}

TEST_F(Trig, BreakpointRaisedWithTheAddressAsTrapValue) {
  const word_t addr = 0x80001000;
  program(0, (Mc6{.load = true, .u = true}.word()), addr);
  cpu.mode = MODE_U;
  int action = check(TRIG_OP_LOAD, addr);
  ASSERT_EQ(action, TRIG_ACTION_BKPT_EXCPT);
  // The breakpoint action raises EX_BP and stores the matched address in triggered_tval.
  EXPECT_EQ(raised_by([&] { trigger_handler(TRIG_TYPE_MCONTROL6, action, addr); }),
            EX_BP);
  EXPECT_EQ(triggered_tval, addr);
  EXPECT_EQ(trigger_action, TRIG_ACTION_BKPT_EXCPT);
  // no action: nothing happens
  EXPECT_EQ((raised_by([] { trigger_handler(TRIG_TYPE_MCONTROL6, TRIG_ACTION_NONE, 0); })),
            0);
}

TEST_F(Trig, ReentrancyKeepsTriggersOutOfTheirHandler) {
  const word_t addr = 0x2000;
  // Armed for execute in M, S and VS, so only the re-entrancy rule decides whether it fires.
  program(0, (Mc6{.execute = true, .m = true, .s = true, .vs = true}.word()), addr);
  // The rows show the rule: the trigger fires when the breakpoint would go to a more privileged
  // level than the current one, or to the current level with that level's interrupt-enable bit
  // set.
  struct Case {
    const char *what;
    int mode, v;
    std::function<void()> setup;
    bool fires;
  } cases[] = {
      {"M, mie clear", MODE_M, 0, [] {}, false},
      {"M, mie set", MODE_M, 0, [] { csr_array[CSR_MSTATUS] |= MSTATUS_MIE; }, true},
      {"S, breakpoints to M", MODE_S, 0, [] {}, true},
      {"S, delegated, sie clear", MODE_S, 0, [] { csr_array[CSR_MEDELEG] = 1 << EX_BP; },
       false},
      {"S, delegated, sie set", MODE_S, 0,
       [] {
         csr_array[CSR_MEDELEG] = 1 << EX_BP;
         csr_array[CSR_MSTATUS] |= MSTATUS_SIE;
       },
       true},
      {"VS, delegated to HS only, vsstatus.sie clear", MODE_S, 1,
       [] { csr_array[CSR_MEDELEG] = 1 << EX_BP; }, true},
      {"VS, delegated to VS, vsstatus.sie clear", MODE_S, 1,
       [] {
         csr_array[CSR_MEDELEG] = 1 << EX_BP;
         csr_array[CSR_HEDELEG] = 1 << EX_BP;
       },
       false},
      {"VS, delegated to VS, vsstatus.sie set", MODE_S, 1,
       [] {
         csr_array[CSR_MEDELEG] = 1 << EX_BP;
         csr_array[CSR_HEDELEG] = 1 << EX_BP;
         csr_array[CSR_VSSTATUS] |= MSTATUS_SIE;
       },
       true},
  };
  for (const auto &c : cases) {
    // Enables and delegation are cleared before each row's setup, so no row inherits another's
    // bits.
    csr_array[CSR_MSTATUS] &= ~(MSTATUS_MIE | MSTATUS_SIE);
    csr_array[CSR_VSSTATUS] &= ~MSTATUS_SIE;
    csr_array[CSR_MEDELEG] = csr_array[CSR_HEDELEG] = 0;
    c.setup();
    cpu.mode = (uint64_t)c.mode;
    cpu.v = (uint64_t)c.v;
    EXPECT_EQ(check(TRIG_OP_EXECUTE, addr) == TRIG_ACTION_BKPT_EXCPT, c.fires) << c.what;
  }
}

TEST_F(Trig, ValueMatchKinds) {
  // match 1 is NAPOT: k trailing ones in tdata2 cover 2^(k+1) bytes. 0x1007 covers 0x1000..0x100f,
  // 0x1006 covers 0x1006..0x1007, and all ones covers everything. match 2 is >= and match 3 is <.
  // In match 4 the low word is compared under the mask in the high word: 0xffff1234 & 0xff00 =
  // 0x1200 = 0x1234 & 0xff00. match 5 compares the value's high word under the same mask.
  struct Case {
    int match;
    word_t tdata2, value;
    bool hit;
  } cases[] = {
      {1, 0x1007, 0x1000, true},  {1, 0x1007, 0x100f, true},
      {1, 0x1007, 0x1010, false}, {1, 0x1006, 0x1007, true},
      {1, 0x1006, 0x1008, false}, {1, ~0ULL, 0x1234, true},
      {2, 0x1000, 0x1000, true},  {2, 0x1000, 0xfff, false},
      {3, 0x1000, 0xfff, true},   {3, 0x1000, 0x1000, false},
      // low half compared under the mask in the high half of tdata2
      {4, 0x0000ff0000001234ULL, 0xabcd0000ffff1234ULL, true},
      {4, 0x0000ff0000001234ULL, 0x1334, false},
      {5, 0x0000ff0000001234ULL, 0x0000120000000000ULL, true},
      {5, 0x0000ff0000001234ULL, 0x0000130000000000ULL, false},
  };
  for (const auto &c : cases) {
    Trigger t{};
    t.tdata1 = (Mc6{.load = true, .m = true, .match = c.match}.word());
    t.tdata2 = c.tdata2;
    EXPECT_EQ(mcontrol6_value_match(&t, c.value), c.hit)
        << c.match << " " << std::hex << c.tdata2 << " " << c.value;
  }
  // select = 1 (reachable only through a state copy) compares the data
  csr_array[CSR_MSTATUS] |= MSTATUS_MIE;
  Trigger t{};
  t.tdata1 = (Mc6{.store = true, .m = true, .select = true}.word());
  t.tdata2 = 0x55;
  // With select set, tdata2 is compared with the store data, not the address. Swapping the two
  // makes it miss.
  EXPECT_TRUE(mcontrol6_match(&t, TRIG_OP_STORE, 0x1000, 0x55));
  EXPECT_FALSE(mcontrol6_match(&t, TRIG_OP_STORE, 0x55, 0x1000));
}

TEST_F(Trig, ChainsNeedEveryLinkToMatch) {
  // MIE must be set, or M-mode triggers would not fire.
  csr_array[CSR_MSTATUS] |= MSTATUS_MIE;
  // trigger 0: address >= 0x1000, chained to trigger 1: address == 0x2000
  program(0, (Mc6{.load = true, .m = true, .match = 2, .chain = true}.word()), 0x1000);
  program(1, (Mc6{.load = true, .m = true}.word()), 0x2000);
  EXPECT_EQ(check(TRIG_OP_LOAD, 0x2000), TRIG_ACTION_BKPT_EXCPT);
  // At 0x1800 trigger 0 matches but trigger 1 does not, and the chain fires only when every link
  // matches.
  EXPECT_EQ(check(TRIG_OP_LOAD, 0x1800), TRIG_ACTION_NONE);  // trigger 0 alone
  // trigger 0 now: address < 0x1000, so the chain fails at 0x2000
  program(0, (Mc6{.load = true, .m = true, .match = 3, .chain = true}.word()), 0x1000);
  EXPECT_EQ(check(TRIG_OP_LOAD, 0x2000), TRIG_ACTION_NONE);
  // a chain of two chained triggers is refused: trigger 1 keeps chain 0
  std::string out = capture_stdout([] {
    program(1, (Mc6{.load = true, .m = true, .chain = true}.word()), 0x2000);
  });
  EXPECT_EQ(csr_read(CSR_TDATA1), (Mc6{.load = true, .m = true}.word()));
  EXPECT_NE(out.find("mcontrol6_check_chain_legal returns false"), std::string::npos);
  EXPECT_FALSE(mcontrol6_check_chain_legal(
      [] {
        // Static, so the returned pointer stays valid after the lambda returns. Both triggers
        // carry chain = 1.
        static TriggerModule tm{};
        for (int i = 0; i < 2; i++) tm.triggers[i].tdata1 = (Mc6{.chain = true}.word());
        return &tm;
      }(),
      2));
}

TEST_F(Trig, DebugModeActionLeavesStateAndWarnsOnce) {
  csr_array[CSR_MSTATUS] |= MSTATUS_MIE;
  // action 1 is the debug-mode action, as the ASSERT below confirms.
  program(2, (Mc6{.execute = true, .m = true, .action = 1}.word()), 0x3000);
  // mstatus and pc are saved to show the handler changes neither.
  word_t mstatus = csr_array[CSR_MSTATUS];
  uint64_t pc = cpu.pc;
  int action = check(TRIG_OP_EXECUTE, 0x3000);
  ASSERT_EQ(action, TRIG_ACTION_DEBUG_MODE);
  int raised = 0;
  std::string err = capture_stderr([&] {
    // No exception is raised. The notice names trigger 2 and debug mode on stderr.
    raised = raised_by([&] { trigger_handler(TRIG_TYPE_MCONTROL6, action, 0x3000); });
  });
  EXPECT_EQ(raised, 0);
  EXPECT_NE(err.find("trigger 2"), std::string::npos) << err;
  EXPECT_NE(err.find("debug mode"), std::string::npos) << err;
  EXPECT_EQ(csr_array[CSR_MSTATUS], mstatus);
  EXPECT_EQ(cpu.pc, pc);
  // the same trigger again: no second notice
  check(TRIG_OP_EXECUTE, 0x3000);
  // The same trigger fires again, but stderr stays empty because the notice is printed only once.
  std::string again = capture_stderr([&] {
    raised_by([&] { trigger_handler(TRIG_TYPE_MCONTROL6, action, 0x3000); });
  });
  EXPECT_EQ(again, "");
}

TEST_F(Trig, UnknownTypeOrActionStops) {
  // Type 9 and action 3 are outside the handled values, so the handler exits with code 1 and
  // prints the matching message.
  EXPECT_EXIT(trigger_handler(9, TRIG_ACTION_BKPT_EXCPT, 0), ::testing::ExitedWithCode(1),
              "Unsupported trigger type 9");
  EXPECT_EXIT(trigger_handler(TRIG_TYPE_MCONTROL6, 3, 0), ::testing::ExitedWithCode(1),
              "Unsupported trigger action 3");
}

}  // namespace
