// Fetch, triggers, trace bytes, state that decode reads and the handler table.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "decode_support.h"

namespace {

using Events = std::vector<std::string>;

// Each test starts from default hart state, an empty event log and no trigger action, so event
// lists compare exactly.
class DecodeFetch : public ::testing::Test {
 protected:
  void SetUp() override {
    fake::set_state({});
    fake::events.clear();
    fake::trigger_action = -1;
  }
  Decode s{};
};

// A page ends at 0x80002000; the next page is not mapped.
constexpr uint64_t kPage = 0x80001000, kLastHalf = 0x80001ffe;

// A 16-bit word at the last halfword needs a single fetch, so the unmapped page at 0x80002000 is
// never touched.
TEST_F(DecodeFetch, SixteenBitInstructionAtPageEndStaysOnItsPage) {
  fake::map(kPage, 4096);
  int id = fake::decode_at(&s, kLastHalf, 0x0505, 2);  // c.addi a0, 1
  EXPECT_STREQ(g_exec_name[id], "p_inc");
  EXPECT_EQ(s.snpc, kLastHalf + 2);
  EXPECT_EQ(fake::events, (Events{"trigger1@80001ffe", "fetch@80001ffe"}));
}

TEST_F(DecodeFetch, ThirtyTwoBitInstructionFaultsOnItsSecondHalf) {
  fake::map(kPage, 4096);
  // Only the low half is written; its low two bits mark a 32-bit encoding, so decode fetches the
  // upper half at 0x80002000, which faults with cause 1.
  fake::write16(kLastHalf, 0x0513);  // low half of addi a0, x0, 0
  // pc is set by hand because decode_at would write the whole word.
  s.pc = s.snpc = kLastHalf;
  log_bytebuf[0] = '\0';
  try {
    isa_fetch_decode(&s);
    FAIL() << "no fetch fault";
  } catch (const GuestTrap &t) {
    EXPECT_EQ(t.cause, 1);
  }
  EXPECT_EQ(fake::events, (Events{"trigger1@80001ffe", "fetch@80001ffe", "fetch@80002000"}));
}

TEST_F(DecodeFetch, FaultOnFirstHalfFetchesNothingElse) {
  fake::map(kPage, 4096);
  // The first halfword is already past the page, so its fetch faults and no second fetch is
  // logged.
  s.pc = s.snpc = kPage + 4096;
  EXPECT_THROW(isa_fetch_decode(&s), GuestTrap);
  EXPECT_EQ(fake::events, (Events{"trigger1@80002000", "fetch@80002000"}));
}

TEST_F(DecodeFetch, ExecuteTriggerFiresBeforeAnyFetch) {
  fake::map(kPage, 4096);
  // The breakpoint action makes the trigger check raise cause 3 with tval = pc before any fetch,
  // so only the trigger appears in the log.
  fake::trigger_action = 0;  // breakpoint
  try {
    fake::decode_at(&s, kPage + 8, 0x00000513, 4);
    FAIL() << "no breakpoint";
  } catch (const GuestTrap &t) {
    EXPECT_EQ(t.cause, 3);
  }
  EXPECT_EQ(cpu.trapInfo.tval, kPage + 8);
  EXPECT_EQ(fake::events, (Events{"trigger1@80001008"}));
}

TEST_F(DecodeFetch, InstructionBytesText) {
  fake::map(kPage, 4096);
  fake::decode_at(&s, kPage, 0x00000513, 4);  // addi a0, x0, 0
  // One byte in memory order (little-endian), two hex digits and a space each.
  EXPECT_STREQ(log_bytebuf, "13 05 00 00 ");
  fake::decode_at(&s, kPage, 0x8082, 2);  // c.jr ra
  EXPECT_STREQ(log_bytebuf, "82 80 ");
}

TEST_F(DecodeFetch, RejectedBySubTableKeepsTextRejectedAtTopShowsInv) {
  fake::map(kPage, 4096);
  fake::decode_at(&s, kPage, 0x00b50533, 4);  // add a0, a0, a1
  std::string before = log_asmbuf;
  // Funct3 7 is rejected inside the load sub-table, which returns inv and leaves the add's text;
  // an opcode rejected at the top level writes "inv".
  EXPECT_EQ(fake::decode_at(&s, kPage, 0x0005f503 | (7 << 12), 4), EXEC_ID_inv);  // load funct3 7
  EXPECT_EQ(before, log_asmbuf);
  EXPECT_EQ(fake::decode_at(&s, kPage, 0x0000007f, 4), EXEC_ID_inv);  // reserved opcode
  EXPECT_STREQ(log_asmbuf, "inv       ");
}

TEST_F(DecodeFetch, WrittenX0GoesToTheSinkWhichEveryDecodeClears) {
  fake::map(kPage, 4096);
  cpu.gpr[0]._64 = 0;
  fake::decode_at(&s, kPage, 0x00208033, 4);  // add x0, x1, x2
  ASSERT_EQ(s.dest.preg, &zero_null);
  *s.dest.preg = 1234;  // what a handler would write
  fake::decode_at(&s, kPage, 0x00000533, 4);  // add a0, x0, x0: reads x0
  EXPECT_EQ(*s.src1.preg, 0u);
  EXPECT_EQ(zero_null, 0u);
  EXPECT_EQ(cpu.gpr[0]._64, 0u);
}

TEST_F(DecodeFetch, TranslationStateIsReadAtEveryDecode) {
  fake::map(kPage, 4096);
  const uint32_t ld = 0x0005b503;  // ld a0, 0(a1)
  fake::HartState st;
  st.translate = true;
  fake::set_state(st);
  // The same load word gives ld_mmu or ld, depending on the translation state at that decode.
  EXPECT_STREQ(g_exec_name[fake::decode_at(&s, kPage, ld, 4)], "ld_mmu");
  st.translate = false;
  fake::set_state(st);
  EXPECT_STREQ(g_exec_name[fake::decode_at(&s, kPage, ld, 4)], "ld");
}

TEST_F(DecodeFetch, ElementWidthFollowsVtype) {
  fake::map(kPage, 4096);
  const uint32_t vadd = 0x022180d7;  // vadd.vv v1, v2, v3
  fake::HartState st;
  // vsew 0 to 3 gives element widths of 1, 2, 4 and 8 bytes.
  for (unsigned vsew = 0; vsew < 4; vsew++) {
    st.vsew = vsew;
    fake::set_state(st);
    fake::decode_at(&s, kPage, vadd, 4);
    EXPECT_EQ(s.v_width, 1 << vsew);
  }
}

TEST_F(DecodeFetch, IllegalHandlersRaiseIllegalInstruction) {
  for (int id : {(int)EXEC_ID_inv, (int)EXEC_ID_rt_inv}) {
    try {
      // Called straight from the table; both must throw cause 2 rather than return.
      g_exec_table[id](&s);
      ADD_FAILURE() << "returned";
    } catch (const GuestTrap &t) {
      EXPECT_EQ(t.cause, 2);
    }
  }
}

// Positions fixed by the handler numbering: the first and last entry of each
// list and a few inside.
TEST(DecodeHandlerList, Numbering) {
  struct {
    int id;
    const char *name;
  } anchors[] = {
      {0, "inv"},          {2, "vorel_trap"},   {16, "wrs_nto"},    {17, "wrs_sto"},
      {18, "c_mop"},       {19, "p_li_0"},      {20, "p_li_1"},     {21, "lui"},
      {81, "ld_mmu"},      {115, "fld"},        {180, "c_not"},     {181, "add"},
      {345, "vadd"},       {449, "vle"},        {565, "cbo_zero"},  {596, "c_mul"},
      {597, "csrrw"},      {602, "csrrci"},
  };
  // 603 handlers in this build; anchors pin group boundaries, and no table entry may be null.
  EXPECT_EQ(EXEC_ID_COUNT, 603);
  for (auto &a : anchors) EXPECT_STREQ(g_exec_name[a.id], a.name) << a.id;
  EXPECT_EQ(EXEC_ID_c_mop, 18);
  EXPECT_EQ(EXEC_ID_csrrci, 602);
  for (int i = 0; i < EXEC_ID_COUNT; i++) EXPECT_NE(g_exec_table[i], nullptr) << i;
}

}  // namespace
