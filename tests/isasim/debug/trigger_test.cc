// The trigger bank through a hart: tdata1 legalisation, tdata2/tdata3
// survival, dmode refusals, the match kinds, chains and priority, hit bits,
// instruction counts and trap triggers.  Expected tdata1 values are built
// from the field positions of the trigger registers.
#include <gtest/gtest.h>

#include "debug_fixture.h"
#include "isa_bits.h"

using namespace triggers;

namespace {

constexpr reg_t MC6_SELECT = reg_t(1) << 21;
constexpr reg_t MC6_HIT0 = reg_t(1) << 22;
constexpr reg_t MC6_HIT1 = reg_t(1) << 25;
constexpr reg_t MC6_VU = reg_t(1) << 23, MC6_VS = reg_t(1) << 24;
constexpr reg_t MC_SELECT = reg_t(1) << 19, MC_TIMING = reg_t(1) << 18, MC_HIT = reg_t(1) << 20;

struct legalise_case_t {
  const char* name;
  const char* isa;
  const char* priv;
  reg_t written;
  reg_t read;
};
void PrintTo(const legalise_case_t& c, std::ostream* os) { *os << c.name; }

class TriggerLegalise : public ::testing::TestWithParam<legalise_case_t> {};

TEST_P(TriggerLegalise, ReadsBackLegalValue) {
  const legalise_case_t& c = GetParam();
  debug_hart_t h(c.isa, c.priv);
  EXPECT_TRUE(h.bank().tdata1_write(0, c.written));
  EXPECT_EQ(h.bank().tdata1_read(0), c.read) << std::hex << "written 0x" << c.written;
}

constexpr const char* RV64 = "rv64imac_zicsr_zifencei";
constexpr const char* RV64H = "rv64imach_zicsr_zifencei";

INSTANTIATE_TEST_SUITE_P(
    Tables, TriggerLegalise,
    ::testing::Values(
        // NAPOT is refused by mcontrol (no mask bits) and kept by mcontrol6.
        legalise_case_t{"mcontrol_napot_becomes_equal", RV64, "MSU", T(2) | match(1) | M | A_EXEC, T(2) | M | A_EXEC},
        legalise_case_t{"mcontrol6_keeps_napot", RV64, "MSU", T(6) | match(1) | M | A_LOAD, T(6) | match(1) | M | A_LOAD},
        legalise_case_t{"match_above_5_becomes_equal", RV64, "MSU", T(6) | match(9) | M | A_LOAD, T(6) | M | A_LOAD},
        // Enter-debug-mode needs dmode, which only debug mode may write.
        legalise_case_t{"action1_without_dmode", RV64, "MSU", T(2) | action(1) | M | A_EXEC, T(2) | M | A_EXEC},
        legalise_case_t{"action1_dmode_outside_debug", RV64, "MSU", T(2) | DMODE | action(1) | M | A_EXEC,
                        T(2) | M | A_EXEC},
        legalise_case_t{"action7", RV64, "MSU", T(2) | action(7) | M | A_EXEC, T(2) | M | A_EXEC},
        legalise_case_t{"action_trace", RV64, "MSU", T(6) | action(3) | M | A_EXEC, T(6) | action(3) | M | A_EXEC},
        legalise_case_t{"type7_disabled", RV64, "MSU", T(7) | M | A_EXEC, T(15)},
        legalise_case_t{"type0_disabled", RV64, "MSU", M | A_EXEC, T(15)},
        // mcontrol timing: select+load forces after, execute forces before.
        legalise_case_t{"mcontrol_select_load_after", RV64, "MSU", T(2) | MC_SELECT | M | A_LOAD,
                        T(2) | MC_SELECT | MC_TIMING | M | A_LOAD},
        legalise_case_t{"mcontrol_execute_before", RV64, "MSU", T(2) | MC_TIMING | M | A_EXEC, T(2) | M | A_EXEC},
        legalise_case_t{"mcontrol_store_keeps_timing", RV64, "MSU", T(2) | MC_TIMING | M | A_STORE,
                        T(2) | MC_TIMING | M | A_STORE},
        legalise_case_t{"mcontrol_hit_written", RV64, "MSU", T(2) | MC_HIT | M | A_STORE, T(2) | MC_HIT | M | A_STORE},
        // Mode bits: s and u need the modes; vs and vu read only with H.
        legalise_case_t{"su_without_modes", RV64, "M", T(6) | M | S | U | A_LOAD, T(6) | M | A_LOAD},
        legalise_case_t{"su_with_modes", RV64, "MSU", T(6) | M | S | U | A_LOAD, T(6) | M | S | U | A_LOAD},
        legalise_case_t{"vs_vu_without_h", RV64, "MSU", T(6) | MC6_VS | MC6_VU | A_LOAD, T(6) | A_LOAD},
        legalise_case_t{"vs_vu_with_h", RV64H, "MSU", T(6) | MC6_VS | MC6_VU | A_LOAD, T(6) | MC6_VS | MC6_VU | A_LOAD},
        // icount: count 23..10, m 9, pending 8, s 7, u 6, action 5..0.
        legalise_case_t{"icount", RV64, "MSU", T(3) | (reg_t(5) << 10) | (1 << 9) | (1 << 7) | (1 << 6),
                        T(3) | (reg_t(5) << 10) | (1 << 9) | (1 << 7) | (1 << 6)},
        legalise_case_t{"icount_action5", RV64, "MSU", T(3) | (reg_t(5) << 10) | (1 << 9) | 5,
                        T(3) | (reg_t(5) << 10) | (1 << 9)},
        // itrigger: hit at XLEN-6, nmi 10, m 9.
        legalise_case_t{"itrigger", RV64, "MSU", T(4) | (reg_t(1) << 58) | (1 << 10) | (1 << 9),
                        T(4) | (reg_t(1) << 58) | (1 << 10) | (1 << 9)},
        legalise_case_t{"etrigger_has_no_nmi", RV64, "MSU", T(5) | (1 << 10) | (1 << 9) | (1 << 6),
                        T(5) | (1 << 9) | (1 << 6)},
        // RV32: type in 31..28, dmode 27.
        legalise_case_t{"rv32_mcontrol", "rv32imac_zicsr_zifencei", "MSU", (reg_t(2) << 28) | M | A_EXEC,
                        (reg_t(2) << 28) | M | A_EXEC}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TriggerBank, TypeChangeKeepsTdata2AndTdata3) {
  debug_hart_t h;
  ASSERT_TRUE(h.bank().tdata1_write(1, T(2) | M | A_LOAD));
  ASSERT_TRUE(h.bank().tdata2_write(1, 0x1234));
  // mhselect 7 (bits 50..48) on a hart without H is legal as 4.
  ASSERT_TRUE(h.bank().tdata3_write(1, reg_t(7) << 48));
  EXPECT_EQ(h.bank().tdata3_read(1), reg_t(4) << 48);
  ASSERT_TRUE(h.bank().tdata1_write(1, T(6) | M | A_STORE));
  EXPECT_EQ(h.bank().tdata2_read(1), 0x1234u);
  EXPECT_EQ(h.bank().tdata3_read(1), reg_t(4) << 48);
  EXPECT_EQ(h.bank().tinfo_read(1), 0x0100807cu);
  // sselect 3 is not kept; svalue needs S.
  ASSERT_TRUE(h.bank().tdata3_write(1, (reg_t(0xabcd) << 2) | 3));
  EXPECT_EQ(h.bank().tdata3_read(1), reg_t(0xabcd) << 2);
}

TEST(TriggerBank, DebugModeTriggersRefuseOtherWrites) {
  debug_hart_t h;
  h.st().debug_mode = true;
  ASSERT_TRUE(h.bank().tdata1_write(1, T(6) | DMODE | action(1) | M | A_LOAD));
  EXPECT_EQ(h.bank().tdata1_read(1), T(6) | DMODE | action(1) | M | A_LOAD);
  h.st().debug_mode = false;
  EXPECT_FALSE(h.bank().tdata1_write(1, T(6) | M | A_STORE));
  EXPECT_FALSE(h.bank().tdata2_write(1, 5));
  EXPECT_FALSE(h.bank().tdata3_write(1, 5));
  EXPECT_EQ(h.bank().tdata1_read(1), T(6) | DMODE | action(1) | M | A_LOAD);
  EXPECT_EQ(h.bank().tdata2_read(1), 0u);
  // Trigger 0 may not chain into the debug-mode trigger 1 unless it is one.
  ASSERT_TRUE(h.bank().tdata1_write(0, T(6) | CHAIN | M | A_LOAD));
  EXPECT_EQ(h.bank().tdata1_read(0), T(6) | M | A_LOAD);
  // Nor may a debug-mode trigger join a chain begun by a plain one.
  h.st().debug_mode = true;
  ASSERT_TRUE(h.bank().tdata1_write(2, T(6) | CHAIN | M | A_LOAD));
  EXPECT_FALSE(h.bank().tdata1_write(3, T(6) | DMODE | M | A_LOAD));
  EXPECT_EQ(h.bank().tdata1_read(3), T(15));
}

// ---- match kinds ----------------------------------------------------------------

struct match_case_t {
  const char* name;
  unsigned kind;
  reg_t tdata2;
  reg_t address;
  bool fires;
};
void PrintTo(const match_case_t& c, std::ostream* os) { *os << c.name; }

class TriggerMatch : public ::testing::TestWithParam<match_case_t> {};

TEST_P(TriggerMatch, AddressAgainstTdata2) {
  const match_case_t& c = GetParam();
  debug_hart_t h;
  h.st().prv = PRV_U;  // no interrupt-enable rule in U
  ASSERT_TRUE(h.bank().tdata1_write(0, T(6) | match(c.kind) | U | A_LOAD));
  ASSERT_TRUE(h.bank().tdata2_write(0, c.tdata2));
  EXPECT_EQ(h.bank().detect_memory_access_match(OPERATION_LOAD, c.address, std::nullopt).has_value(), c.fires);
  // Not watched: stores and fetches never fire it.
  EXPECT_FALSE(h.bank().detect_memory_access_match(OPERATION_STORE, c.address, std::nullopt));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, TriggerMatch,
    ::testing::Values(
        match_case_t{"equal_hit", MATCH_EQUAL, 0x80001000, 0x80001000, true},
        match_case_t{"equal_miss", MATCH_EQUAL, 0x80001000, 0x80001001, false},
        // 12 trailing ones, bit 12 zero: the aligned 8 KiB block of tdata2.
        match_case_t{"napot_low_end", MATCH_NAPOT, 0x80000fff, 0x80000000, true},
        match_case_t{"napot_high_end", MATCH_NAPOT, 0x80000fff, 0x80001fff, true},
        match_case_t{"napot_outside", MATCH_NAPOT, 0x80000fff, 0x80002000, false},
        // 63 and 64 trailing ones leave nothing to compare.
        match_case_t{"napot_63_ones", MATCH_NAPOT, 0x7fffffffffffffff, 0xffffffff00000000, true},
        match_case_t{"napot_64_ones", MATCH_NAPOT, ~reg_t(0), 0x1234, true},
        match_case_t{"napot_62_ones", MATCH_NAPOT, 0x3fffffffffffffff, 0x8000000000000000, false},
        match_case_t{"ge_equal", MATCH_GE, 0x1000, 0x1000, true},
        match_case_t{"ge_below", MATCH_GE, 0x1000, 0xfff, false},
        match_case_t{"lt_below", MATCH_LT, 0x1000, 0xfff, true},
        match_case_t{"lt_equal", MATCH_LT, 0x1000, 0x1000, false},
        // mask low: (value & 0xff00) == 0x1200
        match_case_t{"mask_low_hit", MATCH_MASK_LOW, 0x0000ff0000001200, 0x12ab, true},
        match_case_t{"mask_low_miss", MATCH_MASK_LOW, 0x0000ff0000001200, 0x13ab, false},
        // mask high: ((value & tdata2) >> 32) == 0x1200
        match_case_t{"mask_high_hit", MATCH_MASK_HIGH, 0x0000ff0000001200, 0x000012ab00000000, true},
        match_case_t{"mask_high_miss", MATCH_MASK_HIGH, 0x0000ff0000001200, 0x12ab, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TriggerMatch, DataTriggerComparesTheData) {
  debug_hart_t h;
  h.st().prv = PRV_U;
  ASSERT_TRUE(h.bank().tdata1_write(0, T(6) | MC6_SELECT | U | A_STORE));
  ASSERT_TRUE(h.bank().tdata2_write(0, 0x55));
  EXPECT_FALSE(h.bank().detect_memory_access_match(OPERATION_STORE, 0x55, std::nullopt));
  EXPECT_FALSE(h.bank().detect_memory_access_match(OPERATION_STORE, 0x55, reg_t(0x56)));
  auto r = h.bank().detect_memory_access_match(OPERATION_STORE, 0x1000, reg_t(0x55));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->timing, TIMING_BEFORE);  // select without load: before
  EXPECT_EQ(h.bank().tdata1_read(0) & (MC6_HIT0 | MC6_HIT1), MC6_HIT0);
}

TEST(TriggerMatch, ModeAndInterruptEnableGate) {
  debug_hart_t h;
  ASSERT_TRUE(h.bank().tdata1_write(0, T(6) | M | A_LOAD));
  h.st().prv = PRV_M;
  // A breakpoint in M with MIE clear could not be handled: no match.
  EXPECT_FALSE(h.bank().detect_memory_access_match(OPERATION_LOAD, 0, std::nullopt));
  h.set_csr(csr_num::mstatus, isa_bits::MSTATUS_MIE);
  EXPECT_TRUE(h.bank().detect_memory_access_match(OPERATION_LOAD, 0, std::nullopt));
  h.st().prv = PRV_S;  // s not set
  EXPECT_FALSE(h.bank().detect_memory_access_match(OPERATION_LOAD, 0, std::nullopt));
  // In debug mode nothing fires.
  h.st().prv = PRV_M;
  h.st().debug_mode = true;
  EXPECT_FALSE(h.bank().detect_memory_access_match(OPERATION_LOAD, 0, std::nullopt));

  // Without S, M-mode breakpoints need tcontrol.MTE.
  debug_hart_t m("rv64imac_zicsr_zifencei", "M");
  ASSERT_TRUE(m.bank().tdata1_write(0, T(6) | M | A_LOAD));
  m.set_csr(csr_num::mstatus, isa_bits::MSTATUS_MIE);
  EXPECT_FALSE(m.bank().detect_memory_access_match(OPERATION_LOAD, 0, std::nullopt));
  m.set_csr(csr_num::tcontrol, 0x8);
  EXPECT_TRUE(m.bank().detect_memory_access_match(OPERATION_LOAD, 0, std::nullopt));
}

TEST(TriggerMatch, EmptyBankNeverFires) {
  debug_hart_t h(RV64, "MSU", 0);
  trap_illegal_instruction t(false, 0);
  EXPECT_FALSE(h.bank().detect_memory_access_match(OPERATION_LOAD, 0, std::nullopt));
  EXPECT_FALSE(h.bank().detect_icount_match());
  EXPECT_FALSE(h.bank().detect_trap_match(t));
}

// ---- chains and priority ------------------------------------------------------------

// Each trigger: its tdata1 and whether the probed load address 0x100
// matches it (tdata2 0x100) or not (tdata2 0x200).
struct slot_t {
  reg_t tdata1;
  bool matches;
};
struct chain_case_t {
  const char* name;
  std::vector<slot_t> slots;
  bool fires;
  action_t action;
  timing_t timing;
  std::vector<bool> hit;  // hit0|hit1 non-zero per trigger after the probe
};
void PrintTo(const chain_case_t& c, std::ostream* os) { *os << c.name; }

class TriggerChain : public ::testing::TestWithParam<chain_case_t> {};

TEST_P(TriggerChain, WinnerAndHits) {
  const chain_case_t& c = GetParam();
  debug_hart_t h;
  h.st().prv = PRV_U;
  h.st().debug_mode = true;  // to write action 1 with dmode
  for (unsigned i = 0; i < c.slots.size(); i++) {
    ASSERT_TRUE(h.bank().tdata1_write(i, c.slots[i].tdata1)) << i;
    ASSERT_TRUE(h.bank().tdata2_write(i, c.slots[i].matches ? 0x100 : 0x200));
  }
  h.st().debug_mode = false;
  // Data 0x100 as well, so that select triggers compare alike.
  const auto r = h.bank().detect_memory_access_match(OPERATION_LOAD, 0x100, reg_t(0x100));
  ASSERT_EQ(r.has_value(), c.fires);
  if (r) {
    EXPECT_EQ(r->action, c.action);
    EXPECT_EQ(r->timing, c.timing);
  }
  for (unsigned i = 0; i < c.hit.size(); i++)
    EXPECT_EQ((h.bank().tdata1_read(i) & (MC6_HIT0 | MC6_HIT1)) != 0, c.hit[i]) << "trigger " << i;
}

constexpr reg_t L = T(6) | U | A_LOAD;          // plain load trigger, action 0, before
constexpr reg_t LD = T(6) | DMODE | U | A_LOAD;  // the same as a debug-mode trigger
constexpr reg_t AFTER = MC6_SELECT;           // with A_LOAD: data, after

INSTANTIATE_TEST_SUITE_P(
    Tables, TriggerChain,
    ::testing::Values(
        chain_case_t{"chain_only_second_matches", {{L | CHAIN, false}, {L | action(3), true}}, false,
                     ACTION_DEBUG_EXCEPTION, TIMING_BEFORE, {false, false}},
        chain_case_t{"chain_only_first_matches", {{L | CHAIN, true}, {L | action(3), false}}, false,
                     ACTION_DEBUG_EXCEPTION, TIMING_BEFORE, {true, false}},
        chain_case_t{"chain_both_match_last_link_answers",
                     {{L | CHAIN | action(2), true}, {L | AFTER | action(3), true}}, true, ACTION_TRACE_STOP,
                     TIMING_AFTER, {true, true}},
        chain_case_t{"higher_action_wins", {{L, true}, {LD | action(1), true}}, true, ACTION_DEBUG_MODE,
                     TIMING_BEFORE, {true, true}},
        chain_case_t{"equal_action_lower_index_wins", {{L | AFTER | action(2), true}, {L | action(2), true}}, true,
                     ACTION_TRACE_START, TIMING_AFTER, {true, true}},
        chain_case_t{"chain_into_last_trigger_never_fires",
                     {{L, false}, {L, false}, {L, false}, {L | CHAIN | action(2), true}}, false,
                     ACTION_DEBUG_EXCEPTION, TIMING_BEFORE, {false, false, false, true}},
        chain_case_t{"broken_chain_skips_to_next_run",
                     {{L | CHAIN, false}, {L | action(2), true}, {L | action(4), true}}, true, ACTION_TRACE_EMIT,
                     TIMING_BEFORE, {false, false, true}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- instruction counts ---------------------------------------------------------------

constexpr reg_t icount(unsigned count, reg_t more = 0) { return T(3) | (reg_t(count) << 10) | (1 << 9) | more; }
constexpr reg_t ICOUNT_PENDING = 1 << 8;
constexpr reg_t ICOUNT_HIT = 1 << 24;

TEST(TriggerIcount, CountOneFiresBeforeTheSecondInstruction) {
  debug_hart_t h;
  h.set_csr(csr_num::mstatus, isa_bits::MSTATUS_MIE);
  ASSERT_TRUE(h.bank().tdata1_write(0, icount(1)));
  EXPECT_TRUE(h.hart->icount_check);
  EXPECT_FALSE(h.bank().detect_icount_match());  // first instruction: now pending
  EXPECT_EQ(h.bank().tdata1_read(0), icount(0, ICOUNT_PENDING));
  auto r = h.bank().detect_icount_match();
  ASSERT_TRUE(r);
  EXPECT_EQ(r->timing, TIMING_BEFORE);
  EXPECT_EQ(r->action, ACTION_DEBUG_EXCEPTION);
  EXPECT_EQ(h.bank().tdata1_read(0), icount(0, ICOUNT_HIT));
  EXPECT_FALSE(h.bank().detect_icount_match());
}

TEST(TriggerIcount, DebugModeActionStopsTheOtherCounters) {
  debug_hart_t h;
  h.st().debug_mode = true;
  ASSERT_TRUE(h.bank().tdata1_write(0, icount(1, DMODE | 1)));
  h.st().debug_mode = false;
  ASSERT_TRUE(h.bank().tdata1_write(2, icount(5)));
  h.set_csr(csr_num::mstatus, isa_bits::MSTATUS_MIE);
  EXPECT_FALSE(h.bank().detect_icount_match());
  EXPECT_EQ(h.bank().tdata1_read(2), icount(4));
  auto r = h.bank().detect_icount_match();
  ASSERT_TRUE(r);
  EXPECT_EQ(r->action, ACTION_DEBUG_MODE);
  EXPECT_EQ(h.bank().tdata1_read(2), icount(4));  // not counted on this step
}

// ---- trap triggers ------------------------------------------------------------------

TEST(TriggerTrap, InterruptAndExceptionTriggers) {
  debug_hart_t h;
  h.set_csr(csr_num::mstatus, isa_bits::MSTATUS_MIE);
  h.st().prior_prv = PRV_M;
  ASSERT_TRUE(h.bank().tdata1_write(0, T(4) | (1 << 10) | (1 << 9)));  // itrigger, nmi, m
  ASSERT_TRUE(h.bank().tdata2_write(0, reg_t(1) << 7));              // machine timer
  ASSERT_TRUE(h.bank().tdata1_write(1, T(5) | (1 << 9) | 2));          // etrigger, m, action 2
  ASSERT_TRUE(h.bank().tdata2_write(1, reg_t(1) << 2));              // illegal instruction
  const reg_t INT = reg_t(1) << 63;

  auto r = h.bank().detect_trap_match(trap_t(INT | 7));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->timing, TIMING_AFTER);
  EXPECT_EQ(r->action, ACTION_DEBUG_EXCEPTION);
  EXPECT_TRUE(h.bank().tdata1_read(0) & (reg_t(1) << 58));
  EXPECT_TRUE(h.bank().detect_trap_match(trap_t(INT | 0)));  // nmi
  EXPECT_FALSE(h.bank().detect_trap_match(trap_t(INT | 3)));
  // etrigger: exceptions only; the interrupt with code 2 does not match it.
  EXPECT_FALSE(h.bank().detect_trap_match(trap_t(INT | 2)));
  r = h.bank().detect_trap_match(trap_illegal_instruction(false, 0));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->action, ACTION_TRACE_START);
  EXPECT_TRUE(h.bank().tdata1_read(1) & (reg_t(1) << 58));
  // The privilege before the trap decides: the trigger watches only M.
  h.st().prior_prv = PRV_U;
  EXPECT_FALSE(h.bank().detect_trap_match(trap_illegal_instruction(false, 0)));
}

}  // namespace
