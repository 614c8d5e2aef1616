// Commit history and its report text.  The disassembler stand-in from
// tests/host/tools is put first on PATH before anything probes for it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/common.h"
#include "cosim/commit_trace.h"

namespace {

class StandInOnPath : public ::testing::Environment {
 public:
  void SetUp() override {
    std::string path = KESTIN_STANDIN_DIR;
    if (const char *old = getenv("PATH")) path += std::string(":") + old;
    setenv("PATH", path.c_str(), 1);
  }
};
const auto *const kEnv =
    ::testing::AddGlobalTestEnvironment(new StandInOnPath);

std::vector<std::string> lines_of(const std::string &text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

InstrTrace commit(uint64_t pc, uint32_t inst) {
  return InstrTrace(pc, inst, 1, 10, 0x1234, 0, 0x2a, 0, 0, 0, 0);
}

// Prints a report of `ds` and answers its lines.
std::vector<std::string> report(DiffState &ds, int core = 0) {
  ::testing::internal::CaptureStdout();
  ds.display(core);
  return lines_of(::testing::internal::GetCapturedStdout());
}

struct VerboseGuard {
  bool saved = sim_verbose;
  explicit VerboseGuard(bool on) { sim_verbose = on; }
  ~VerboseGuard() { sim_verbose = saved; }
};

TEST(Disassembler, StandInIsFoundAndItsLineIsCutTo31Characters) {
  ASSERT_TRUE(kestin_valid());
  // The request carries the word as 16 hex digits; the stand-in echoes it
  // and its line is cut to 31 characters.
  EXPECT_STREQ(kestin_dasm(0x00000013), "asm DASM(0000000000000013) tail");
  EXPECT_STREQ(kestin_dasm(0xdeadbeef), "asm DASM(00000000deadbeef) tail");
  // Every call starts from the template: the bracket after the digits is
  // still there.
  EXPECT_STREQ(kestin_dasm(0xffffffffffffffffULL),
               "asm DASM(ffffffffffffffff) tail");
}

TEST(Report, FortyCommitsShowTheLastThirtyTwoWithTheNewestMarked) {
  VerboseGuard v(true);
  DiffState ds;
  ASSERT_TRUE(ds.dasm_ok);
  for (uint32_t i = 0; i < 40; i++) ds.push_back_trace(commit(0x80000000 + 4 * i, 0x13 + i));
  ds.record_group(0x80000000, 8);
  ds.record_group(0x80000020, 3);
  ds.record_group(0x8000002c, 1);

  std::vector<std::string> got = report(ds, 0);
  std::vector<std::string> head = {
      "",
      "============== Commit Group Trace (Core 0) ==============",
      "commit group [00]: pc 0080000000 cmtcnt 8",
      "commit group [01]: pc 0080000020 cmtcnt 3",
      "commit group [02]: pc 008000002c cmtcnt 1 <--",
      "",
      "============== Commit Instr Trace ==============",
  };
  ASSERT_EQ(got.size(), head.size() + 32);
  for (size_t i = 0; i < head.size(); i++) EXPECT_EQ(got[i], head[i]) << i;
  // Entry 0 is the ninth commit (pc 0x80000020, inst 0x1b), entry 31 the
  // fortieth (pc 0x8000009c, inst 0x3a).
  EXPECT_EQ(got[head.size()],
            "[00] commit pc 0000000080000020 inst 0000001b wen 1 dst 10 data "
            "0000000000001234 idx 02a asm DASM(000000000000001b) tail");
  EXPECT_EQ(got.back(),
            "[31] commit pc 000000008000009c inst 0000003a wen 1 dst 10 data "
            "0000000000001234 idx 02a asm DASM(000000000000003a) tail <--");

  // The report emptied the history: a second one has empty sections.
  std::vector<std::string> again = report(ds, 0);
  std::vector<std::string> empty = {
      "",
      "============== Commit Group Trace (Core 0) ==============",
      "",
      "============== Commit Instr Trace ==============",
  };
  EXPECT_EQ(again, empty);
}

TEST(Report, WindowReusesItsSlotsAcrossEntryKinds) {
  // 70 entries whose kind changes with every entry, so that each slot is
  // reused for other kinds: the window holds the last 32 in order, each
  // with its own kind and fields.
  VerboseGuard v(true);
  DiffState ds;
  const char *kinds[] = {"commit", "exception", "interrupt"};
  for (uint32_t i = 0; i < 70; i++) {
    uint64_t pc = 0x80000000 + 4 * i;
    if (i % 3 == 0) ds.push_back_trace(InstrTrace(pc, i, 1, 1, i, 'S', 0, 0, 0, 0, 0));
    if (i % 3 == 1) ds.emplace_trace<ExceptionTrace>(pc, i, uint64_t{i});
    if (i % 3 == 2) ds.emplace_trace<InterruptTrace>(pc, i, uint64_t{i});
  }
  ASSERT_EQ(ds.traces().size(), 32u);
  for (uint32_t k = 0; k < 32; k++) {
    uint32_t i = 38 + k;
    auto &e = const_cast<CommitTrace &>(ds.traces()[k]);
    EXPECT_STREQ(e.get_type(), kinds[i % 3]) << k;
    EXPECT_EQ(e.pc, 0x80000000u + 4 * i) << k;
    EXPECT_EQ(e.inst, i) << k;
  }
  std::vector<std::string> got = report(ds);
  ASSERT_EQ(got.size(), 4u + 32u);
  // Entry 0 is the 39th (i = 38, an interrupt); entry 31 the 70th (i = 69,
  // a commit).
  EXPECT_EQ(got[4].substr(0, 35), "[00] interrupt pc 0000000080000098 ");
  EXPECT_EQ(got[4].find(" cause 0000000000000026 "), 48u);
  EXPECT_EQ(got.back().substr(0, 32), "[31] commit pc 0000000080000114 ");
  EXPECT_NE(got.back().find("data 0000000000000045 idx 000 (S) "), std::string::npos);
  EXPECT_TRUE(ds.traces().empty());
}

// Entry kinds that count their live objects, to see that the window ends
// every entry it drops through the entry's own kind.
int live_a = 0, live_b = 0;
struct KindA : CommitTrace {
  KindA(uint64_t pc) : CommitTrace(pc, 0) { live_a++; }
  ~KindA() override { live_a--; }
  const char *get_type() override { return "a"; }
  void display_custom() override {}
};
struct KindB : CommitTrace {
  KindB(uint64_t pc) : CommitTrace(pc, 0) { live_b++; }
  ~KindB() override { live_b--; }
  const char *get_type() override { return "b"; }
  void display_custom() override {}
};

TEST(Window, DroppedEntriesAreDestroyedAsTheirOwnKind) {
  {
    EntryWindow<KindA, KindB> w;
    // 40 entries: A for even, B for odd numbers; the first 8 are dropped.
    for (uint64_t i = 0; i < 40; i++) {
      if (i % 2 == 0) w.emplace_back<KindA>(i);
      else w.emplace_back<KindB>(i);
    }
    EXPECT_EQ(live_a, 16);
    EXPECT_EQ(live_b, 16);
    EXPECT_EQ(w.front().pc, 8u);
    EXPECT_EQ(w.back().pc, 39u);
    w.pop_front();  // entry 8, an A
    EXPECT_EQ(live_a, 15);
    EXPECT_EQ(live_b, 16);
  }
  // The window's end destroys what it still held.
  EXPECT_EQ(live_a, 0);
  EXPECT_EQ(live_b, 0);
}

TEST(Report, SixteenGroupsAreKept) {
  VerboseGuard v(true);
  DiffState ds;
  for (uint32_t i = 0; i < 20; i++) ds.record_group(i, i);
  std::vector<std::string> got = report(ds, 3);
  EXPECT_EQ(got[1], "============== Commit Group Trace (Core 3) ==============");
  EXPECT_EQ(got[2], "commit group [00]: pc 0000000004 cmtcnt 4");
  EXPECT_EQ(got[17], "commit group [15]: pc 0000000013 cmtcnt 19 <--");
}

TEST(Report, EntryKindsTagsAndQueueIndices) {
  VerboseGuard v(true);
  struct Case {
    const char *name;
    std::unique_ptr<CommitTrace> entry;
    const char *line;  // without the disassembly
  };
  std::vector<Case> cases;
  // Skipped and special: tag W last.
  cases.push_back({"skip+special",
                   std::make_unique<InstrTrace>(0x80000000, 0x00a00513, 1, 10,
                                                5, 'W', 0x1ff, 0, 0, 0, 0),
                   "commit pc 0000000080000000 inst 00a00513 wen 1 dst 10 "
                   "data 0000000000000005 idx 1ff (W)"});
  // A load shows its load-queue index before the tag.
  cases.push_back({"load",
                   std::make_unique<InstrTrace>(0x80000004, 0x0000b283, 1, 5,
                                                0xff, 'S', 3, 1, 0x1c, 0, 0),
                   "commit pc 0000000080000004 inst 0000b283 wen 1 dst 05 "
                   "data 00000000000000ff idx 003 (1c) (S)"});
  // A store shows its store-queue index; no tag.
  cases.push_back({"store",
                   std::make_unique<InstrTrace>(0x80000008, 0x00b2b023, 0, 0,
                                                0, 0, 4, 0, 0, 1, 0x07),
                   "commit pc 0000000080000008 inst 00b2b023 wen 0 dst 00 "
                   "data 0000000000000000 idx 004 (07)"});
  cases.push_back({"exception",
                   std::make_unique<ExceptionTrace>(0x8000000c, 0x0002b283, 13),
                   "exception pc 000000008000000c inst 0002b283 cause "
                   "000000000000000d"});
  cases.push_back({"interrupt",
                   std::make_unique<InterruptTrace>(0x80000010, 0, 7),
                   "interrupt pc 0000000080000010 inst 00000000 cause "
                   "0000000000000007"});
  for (Case &c : cases) {
    ::testing::internal::CaptureStdout();
    c.entry->display(false);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.line) << c.name;
  }
}

TEST(Report, QuietRunPrintsNothingButStillEmptiesTheHistory) {
  VerboseGuard v(false);
  DiffState ds;
  ds.push_back_trace(commit(0x80000000, 0x13));
  ds.record_group(0x80000000, 1);
  EXPECT_TRUE(report(ds).empty());
  EXPECT_TRUE(ds.traces().empty());
  EXPECT_TRUE(ds.groups().empty());
}

}  // namespace
