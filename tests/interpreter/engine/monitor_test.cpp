// Monitor utilities: the expression evaluator, watchpoints, the instruction
// ring and branch log, image loading and the run-end and dump helpers.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cpu/cpu.h"
#include "device/map.h"
#include "isa-def.h"
#include "memory/paddr.h"
#include "monitor/monitor.h"
#include "test_util.h"
#include "utils.h"

namespace {

// Start of guest RAM, where guest_to_host maps the buffer that cosim_init sets up.
constexpr uint64_t kRamBase = 0x80000000;

class Monitor : public ::testing::Test {
 protected:
  void SetUp() override {
    // The RAM size is set before cosim_init. The resets after it clear the watchpoints,
    // instruction ring, branch log and run state, so nothing carries over between tests.
    cosim_set_ramsize(0x100000);
    cosim_init();
    log_close();  // log lines on standard output, where the tests read them
    init_wp_pool();
    iqueue_reset();
    br_log_set_count(0);
    vorel_state.state = VOREL_RUNNING;
  }
  // Set back to −1 so a context left open by a failed read cannot leak into the next test.
  void TearDown() override { context_idx = -1; }

  // The process id in the name keeps parallel test processes from overwriting each other's files;
  // an empty vector still creates an empty file.
  std::string tmpfile(const std::string &name, const std::vector<uint8_t> &bytes) {
    std::string path = ::testing::TempDir() + "monitor-" + std::to_string(getpid()) + "-" + name;
    FILE *f = fopen(path.c_str(), "wb");
    if (!bytes.empty()) fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
    return path;
  }
};

TEST_F(Monitor, ExpressionValues) {
  cpu.pc = 0x80001234;
  cpu.gpr[10]._64 = 42;
  cpu.gpr[11]._64 = 5;
  cpu.vr[1]._64[0] = 0x1111;
  cpu.vr[1]._64[1] = 0x2222;
  // Eight little-endian bytes at 0x80000100. A dereference reads four of them: 0x11223344 at
  // +0x100 and 0xAABBCCDD at +0x104.
  host_write(guest_to_host(kRamBase + 0x100), 8, 0xAABBCCDD11223344ULL);
  struct {
    const char *e;
    uint64_t want;
  } cases[] = {
      {"1 + 2 * 3", 7},
      {"10 - 2 - 3", 5},
      {"100 / 10 / 5", 2},
      {"-1", ~0ULL},
      {"!0", 1},
      {"!7", 0},
      {"0x10 == 16", 1},
      {"3 != 3", 0},
      {"(1 + 2) * 3", 9},
      {"(1) + (2)", 3},
      {"((2))", 2},
      {"2 * -3", (uint64_t)-6},
      {"- -5", 5},
      {"-2 + 5", 3},
      {"1 && 0 || 1", 1},
      {"0 || 0", 0},
      {"17 % 5", 2},
      {"010", 8},
      {"0xffffffffffffffff + 2", 1},
      {"$pc", 0x80001234},
      {"$a0 * 2 + $a1", 89},
      {"$v1_1", 0x2222},
      {"$v1_0", 0x1111},
      {"*0x80000100", 0x11223344},
      {"*(0x80000000 + 0x104)", 0xAABBCCDD},
      {"1 + 2 * 3 == 7 && !0", 1},
  };
  for (const auto &c : cases) {
    bool ok = false;
    uint64_t v = expr(c.e, &ok);
    EXPECT_TRUE(ok) << c.e;
    EXPECT_EQ(v, c.want) << c.e;
  }
}

TEST_F(Monitor, ExpressionFailures) {
  std::string long_reg = "$" + std::string(31, 'a');
  std::string many_tokens;
  // Seventeen numbers plus sixteen plus signs make 33 tokens, one over the 32-token limit; the
  // sixteen-number string makes 31 and evaluates to 16.
  for (int i = 0; i < 17; i++) many_tokens += i ? " + 1" : "1";  // 33 tokens
  std::string max_tokens;
  for (int i = 0; i < 16; i++) max_tokens += i ? " + 1" : "1";   // 31 tokens
  struct {
    std::string e;
    const char *says;  // part of the message, empty when none is due
  } cases[] = {
      {"1 #", "no match at position 2\n1 #\n  ^\n"},
      {"1 / 0", "division by zero"},
      {"5 % (3 - 3)", "division by zero"},
      {many_tokens, "more than 32 tokens"},
      {long_reg, "too long"},
      {"$nosuch", "unknown register"},
      {"09", "bad number"},
      {"*0x10", "cannot read guest memory"},
      {"(1", ""},
      {"1)", ""},
      {"1 2", ""},
      {"", ""},
      {"+", ""},
      {"(1) !0", ""},
  };
  // An empty "says" is found in any output, so those rows check only that ok is cleared.
  for (const auto &c : cases) {
    bool ok = true;
    std::string out = capture_stdout([&] { expr(c.e.c_str(), &ok); });
    EXPECT_FALSE(ok) << c.e;
    EXPECT_NE(out.find(c.says), std::string::npos) << c.e << " printed: " << out;
  }
  bool ok = false;
  EXPECT_EQ(expr(max_tokens.c_str(), &ok), 16u);
  EXPECT_TRUE(ok);
  // A failed read leaves no trap behind.
  EXPECT_EQ(context_idx, -1);
  EXPECT_EQ(cpu.trapInfo.tval, 0u);
}

// A lower op_prec value binds tighter: ! before *, * before +, + and − before ==, then != before
// &&, then ||; unary minus and dereference share one level.
TEST_F(Monitor, Precedence) {
  EXPECT_LT(op_prec('!'), op_prec('*'));
  EXPECT_LT(op_prec('*'), op_prec('+'));
  EXPECT_LT(op_prec('-'), op_prec(TK_EQ));
  EXPECT_LT(op_prec(TK_NEQ), op_prec(TK_AND));
  EXPECT_LT(op_prec(TK_AND), op_prec(TK_OR));
  EXPECT_EQ(op_prec(TK_NEG), op_prec(TK_REF));
}

// Ids are handed out from 0 in order, and a parse failure takes no id, so the next free id stays
// 2.
TEST_F(Monitor, WatchpointLifecycle) {
  cpu.gpr[10]._64 = 1;
  cpu.gpr[11]._64 = 2;
  EXPECT_EQ(set_watchpoint("$a0"), 0);
  EXPECT_EQ(set_watchpoint("$a1 + 1"), 1);
  EXPECT_EQ(set_watchpoint("1 +"), -1);  // failed expressions take no entry

  std::string list = capture_stdout(list_watchpoint);
  // Entries are listed newest first, each with its expression and the value it held when set.
  EXPECT_EQ(list, "      NO\t Address\t  Enable\n"
                  "       1\t$a1 + 1\t0x0000000000000003\n"
                  "       0\t$a0\t0x0000000000000001\n");

  // Nothing changed: no stop, no output.
  EXPECT_EQ(capture_stdout([] { scan_watchpoint(0x80000000); }), "");
  EXPECT_EQ(vorel_state.state, VOREL_RUNNING);

  // Both change; the newest is reported and the scan stops there.
  cpu.gpr[10]._64 = 7;
  cpu.gpr[11]._64 = 9;
  std::string hit = capture_stdout([] { scan_watchpoint(0x80000010); });
  // Watchpoint 1 moves from 2 + 1 = 3 to 9 + 1 = 10 (0xa) and is reported first. The scan then
  // stops the run without reaching watchpoint 0.
  EXPECT_EQ(hit, "\n\nHint watchpoint 1 at address 0x0000000080000010, expr = $a1 + 1\n"
                 "old value = 0x0000000000000003\nnew value = 0x000000000000000a\n");
  EXPECT_EQ(vorel_state.state, VOREL_STOP);
  vorel_state.state = VOREL_RUNNING;
  // Watchpoint 0 was never reached, so it still holds 1 and now reports 7. Watchpoint 1 stays
  // quiet, which shows its stored value was updated to 10.
  hit = capture_stdout([] { scan_watchpoint(0x80000014); });
  EXPECT_NE(hit.find("Hint watchpoint 0"), std::string::npos);

  // Deleting returns 1 when the id was in use and 0 when it is already free.
  EXPECT_EQ(delete_watchpoint(1), 1);
  EXPECT_EQ(delete_watchpoint(1), 0);
  EXPECT_EQ(delete_watchpoint(0), 1);
  EXPECT_EQ(capture_stdout(list_watchpoint), "No watchpoints\n");
}

// Ids 0 to NR_WP − 1 are all taken before the next request fails with a message.
TEST_F(Monitor, WatchpointPoolHoldsThirtyTwo) {
  for (int i = 0; i < NR_WP; i++) ASSERT_EQ(set_watchpoint("$a0"), i);
  std::string out;
  int r = 0;
  out = capture_stdout([&] { r = set_watchpoint("$a0"); });
  EXPECT_EQ(r, -1);
  EXPECT_NE(out.find("No free watchpoint"), std::string::npos);
  // A freed entry is used again.
  EXPECT_EQ(delete_watchpoint(17), 1);
  EXPECT_EQ(set_watchpoint("$a1"), 17);
}

TEST_F(Monitor, InstructionRing) {
  const uint8_t add[4] = {0x33, 0x05, 0xb5, 0x00};
  const uint8_t cnop[2] = {0x01, 0x00};
  iqueue_commit(0x80000000, add, 4);
  iqueue_commit(0x80000004, cnop, 2);
  std::string out = capture_stdout(iqueue_dump);
  std::istringstream in(out);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  // The 34 lines are a header, 32 ring slots and a footer. "-->" marks the most recent commit, and
  // unused slots print a zero pc with no bytes.
  ASSERT_EQ(lines.size(), 34u);
  EXPECT_EQ(lines[0], "======== instruction queue =========");
  EXPECT_EQ(lines[1], "      0x0000000080000000: 33 05 b5 00 ");
  EXPECT_EQ(lines[2], "  --> 0x0000000080000004: 01 00 ");
  EXPECT_EQ(lines[3], "      0x0000000000000000: ");
  EXPECT_EQ(lines[33], "======== instruction queue end =========");
}

TEST_F(Monitor, BranchLog) {
  EXPECT_EQ(capture_stdout(br_log_dump),
            "======== branch log ========\n======== branch log end ========\n");
  // Each record prints as pc, the two numbers given, then the target.
  br_log_commit(0x80000000, 0x80000040, 1, 2);
  br_log_commit(0x80000044, 0x80000048, 0, 1);
  EXPECT_EQ(br_log_get_count(), 2u);
  EXPECT_EQ(capture_stdout(br_log_dump),
            "======== branch log ========\n"
            "0x0000000080000000 1 2 0x0000000080000040\n"
            "0x0000000080000044 0 1 0x0000000080000048\n"
            "======== branch log end ========\n");
  EXPECT_EQ(br_log_query()[1].target, 0x80000048u);
  // Setting the count to 1 drops the second record from the log.
  br_log_set_count(1);
  EXPECT_EQ(br_log_get_count(), 1u);
}

TEST_F(Monitor, CompressionMagic) {
  // gzip files start with 1f 8b and zstd files with 28 b5 2f fd. A one-byte or empty file is too
  // short for either magic, so both checks are false.
  std::string gz = tmpfile("a.gz", {0x1f, 0x8b, 0x08, 0x00});
  std::string zst = tmpfile("a.zst", {0x28, 0xb5, 0x2f, 0xfd, 0x00});
  std::string one = tmpfile("one", {0x1f});
  std::string empty = tmpfile("empty", {});
  EXPECT_TRUE(is_gz_file(gz.c_str()));
  EXPECT_FALSE(is_zstd_file(gz.c_str()));
  EXPECT_TRUE(is_zstd_file(zst.c_str()));
  EXPECT_FALSE(is_gz_file(zst.c_str()));
  EXPECT_FALSE(is_gz_file(one.c_str()));
  EXPECT_FALSE(is_zstd_file(one.c_str()));
  EXPECT_FALSE(is_gz_file(empty.c_str()));
}

TEST_F(Monitor, LoadsRawImages) {
  // A one-byte image is shorter than either magic and loads as raw.
  std::string one = tmpfile("raw1", {0x1f});
  uint8_t *ram = guest_to_host(kRamBase);
  memset(ram, 0xEE, 16);
  // Returns the number of bytes loaded; the 0xEE fill past them shows that nothing else was
  // written.
  EXPECT_EQ(load_img(one.c_str(), "image", ram, 0), 1);
  EXPECT_EQ(ram[0], 0x1f);
  EXPECT_EQ(ram[1], 0xEE);

  // A size limit truncates with a warning.
  std::string eight = tmpfile("raw8", {1, 2, 3, 4, 5, 6, 7, 8});
  // The file holds 8 bytes but the limit is 4, so only bytes 1–4 land, and the warning names both
  // sizes.
  std::string out = capture_stdout([&] { EXPECT_EQ(load_img(eight.c_str(), "image", ram, 4), 4); });
  EXPECT_NE(out.find("size:8 img_size:4"), std::string::npos) << out;
  EXPECT_EQ(ram[3], 4);
  EXPECT_EQ(ram[4], 0xEE);

  // With no file, the size 4096 is returned together with a notice.
  out = capture_stdout([&] { EXPECT_EQ(load_img(nullptr, "image", ram, 0), 4096); });
  EXPECT_NE(out.find("No image is given"), std::string::npos);

  uint64_t img = 0, flash = 0;
  fill_memory(eight.c_str(), nullptr, nullptr, &img, &flash);
  EXPECT_EQ(img, 8u);
  // The eight bytes read back little-endian as 0x0807060504030201.
  EXPECT_EQ(host_read(ram, 8), 0x0807060504030201ULL);

  // Flash image, then a restorer whose header limits it to 12 of its 16
  // bytes, both into the flash.
  uint8_t *fl = get_flash_base();
  fill_memory(eight.c_str(), one.c_str(), nullptr, &img, &flash);
  EXPECT_EQ(flash, 1u);
  EXPECT_EQ(fl[0], 0x1f);
  std::string restorer = tmpfile("restorer-ok", {0x6f, 0, 0, 0, 12, 0, 0, 0, 9, 9, 9, 9, 7, 7, 7, 7});
  memset(fl, 0, 16);
  // The second header word, 12, limits the copy to 12 of the 16 bytes. The header itself is copied
  // too, and fl[12] keeps the 0 from the memset.
  fill_memory(eight.c_str(), nullptr, restorer.c_str(), &img, &flash);
  EXPECT_EQ(flash, 12u);
  EXPECT_EQ(host_read(fl, 8), 0x0000000C0000006FULL);
  EXPECT_EQ(fl[11], 9);
  EXPECT_EQ(fl[12], 0);
}

using MonitorDeathTest = Monitor;

// Each case exits with code 1: a gzip image without compression support, a file that cannot be
// opened, and a restorer whose header gives size 0.
TEST_F(MonitorDeathTest, UnusableImagesStop) {
  std::string gz = tmpfile("b.gz", {0x1f, 0x8b, 0x08, 0x00});
  uint8_t *ram = guest_to_host(kRamBase);
  EXPECT_EXIT(load_img(gz.c_str(), "image", ram, 0), ::testing::ExitedWithCode(1),
              "CONFIG_MEM_COMPRESS is disabled");
  EXPECT_EXIT(is_gz_file("/nonexistent/image.bin"), ::testing::ExitedWithCode(1), "");
  std::string bad = tmpfile("restorer", {0x6f, 0, 0, 0, 0, 0, 0, 0});
  std::string ok = tmpfile("ok", {1});
  EXPECT_EXIT(fill_memory(ok.c_str(), nullptr, bad.c_str(), nullptr, nullptr),
              ::testing::ExitedWithCode(1), "no size");
}

// END is good only with halt_ret 0, QUIT is good even with a non-zero return, and ABORT and STOP
// are always bad.
TEST_F(Monitor, ExitStatus) {
  struct {
    int state;
    uint32_t ret;
    int bad;
  } cases[] = {
      {VOREL_END, 0, 0}, {VOREL_END, 1, 1}, {VOREL_QUIT, 5, 0}, {VOREL_ABORT, 0, 1}, {VOREL_STOP, 0, 1},
  };
  for (const auto &c : cases) {
    vorel_state.state = c.state;
    vorel_state.halt_ret = c.ret;
    int bad = -1;
    std::string out = capture_stdout([&] { bad = is_exit_status_bad(); });
    EXPECT_EQ(bad, c.bad) << c.state;
    EXPECT_NE(out.find(c.bad ? "exit with bad state" : "exit with good state"), std::string::npos);
  }
}

TEST_F(Monitor, RegisterDump) {
  EXPECT_EQ(capture_stdout(dump_regs),
            "No register dump file is specified, register dump skipped.\n");
  std::string path = ::testing::TempDir() + "monitor-regs-" + std::to_string(getpid());
  reg_dump_file = path.c_str();
  cpu.gpr[10]._64 = 0x2a;
  cpu.fpr[31]._64 = 0xffffffff3f800000ULL;
  dump_regs();
  // Set back to null before path goes out of scope, since reg_dump_file points into its buffer.
  reg_dump_file = nullptr;
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  // The file holds 22 CSR lines, then 32 integer and 32 float registers, one per line as "name
  // index hex".
  ASSERT_EQ(lines.size(), 22u + 64u);
  EXPECT_EQ(lines[0].rfind("mstatus ", 0), 0u);
  EXPECT_EQ(lines[16].rfind("stvec ", 0), 0u);
  EXPECT_EQ(lines[21].rfind("vl ", 0), 0u);
  EXPECT_EQ(lines[22 + 10], "gpr 10 2a");
  EXPECT_EQ(lines[22 + 32 + 31], "fpr 31 ffffffff3f800000");
}

// start_profiling records the current guest instruction count as the checkpoint base and marks the
// workload loaded.
TEST_F(Monitor, ProfilingStartTakesInstructionCount) {
  g_nr_guest_instr = 1234;
  capture_stdout(start_profiling);
  EXPECT_TRUE(workload_loaded);
  EXPECT_EQ(checkpoint_icount_base, 1234u);
}

}  // namespace
