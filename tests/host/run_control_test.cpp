// Command-line options and the run control's verdict decision.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "fpga/fpga.h"

namespace {

// Tests args_parsing with a table of command lines, checking the globals it sets for the workload,
// flash image, REF library, instruction limit and warm-up point. Death tests cover usage errors
// and bad numbers, and a second table checks how decide_verdict maps a trap answer, an instruction
// count, a limit and a warm-up point to a verdict. reset_settings restores the globals before each
// case and frees the two heap paths with delete[], while parse prepends the program name and
// builds a null-terminated argv.
void reset_settings() {
  strcpy(work_load, "/dev/zero");
  delete[] flash_bin_file;
  flash_bin_file = nullptr;
  delete[] cosim_ref_so;
  cosim_ref_so = nullptr;
  max_instrs = 0;
  warmup_instr = 0;
}

// args is taken by value so data() yields writable storage; the argv pointers point into it and
// stay valid until args_parsing returns.
void parse(std::vector<std::string> args) {
  args.insert(args.begin(), "boardcheck");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  args_parsing(int(args.size()), argv.data());
}

// Shows null as "(none)", so an unset path can be compared against the table.
std::string str(const char* s) { return s ? s : "(none)"; }

TEST(Options, Table) {
  const std::string long_path(300, 'p');
  struct Case {
    std::vector<std::string> args;
    std::string workload, flash, ref;
    uint64_t max, warmup;
  };
  // Numbers parse like stoul: "12abc" gives 12, leading spaces and '+' are accepted, and "-1"
  // wraps to all ones. Long options match by unique prefix, a repeated option keeps its last
  // value, stray words are ignored, and paths longer than 255 characters are cut to their first
  // 255.
  const Case cases[] = {
      {{}, "/dev/zero", "(none)", "(none)", 0, 0},
      {{"-i", "prog.bin", "--diff", "ref.so", "--flash=fl.bin"}, "prog.bin", "fl.bin", "ref.so", 0, 0},
      {{"-iprog.bin", "--max-instrs", "12abc", "--warmup-instr=7"}, "prog.bin", "(none)", "(none)", 12, 7},
      {{"--max", "5", "--warm", "3", "--di", "x.so"}, "/dev/zero", "(none)", "x.so", 5, 3},  // prefixes
      {{"--max-instrs", "5", "--max-instrs", "9", "-i", "a", "-i", "b"}, "b", "(none)", "(none)", 9, 0},
      {{"--max-instrs", "  +42"}, "/dev/zero", "(none)", "(none)", 42, 0},
      {{"--max-instrs", "-1"}, "/dev/zero", "(none)", "(none)", ~0ULL, 0},  // like stoul
      {{"--max-instrs", "18446744073709551615"}, "/dev/zero", "(none)", "(none)", ~0ULL, 0},
      {{"stray", "-i", "w", "words"}, "w", "(none)", "(none)", 0, 0},
      {{"-i", long_path, "--diff", long_path}, long_path.substr(0, 255), "(none)",
       long_path.substr(0, 255), 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    reset_settings();
    parse(c.args);
    EXPECT_EQ(std::string(work_load), c.workload);
    EXPECT_EQ(str(flash_bin_file), c.flash);
    EXPECT_EQ(str(cosim_ref_so), c.ref);
    EXPECT_EQ(max_instrs, c.max);
    EXPECT_EQ(warmup_instr, c.warmup);
  }
  // Resets once more so later tests start from the defaults and the heap paths are freed.
  reset_settings();
}

TEST(OptionsDeathTest, UsageErrorsAndBadNumbers) {
  // The threadsafe style re-executes the test binary for each death case instead of forking the
  // current process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::string usage =
      "Usage: boardcheck \\[--diff <path>\\] \\[-i <workload>\\] \\[--max-instrs <num>\\] "
      "\\[--warmup-instr <num>\\] \\[--flash <flash_img>\\]\n";
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  // Option errors print getopt's message followed by the usage line, and bad numbers print only
  // "stoul"; all of them exit with code 1.
  const Case cases[] = {
      {{"--bogus"}, "unrecognized option.*\n" + usage},
      {{"-x"}, "invalid option.*\n" + usage},
      {{"-i"}, "requires an argument.*\n" + usage},
      {{"--diff"}, "requires an argument.*\n" + usage},
      {{"--max-instrs", "abc"}, "^stoul\n$"},
      {{"--warmup-instr", ""}, "^stoul\n$"},
      {{"--max-instrs", "99999999999999999999"}, "^stoul\n$"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    EXPECT_EXIT(parse(c.args), testing::ExitedWithCode(1), c.message);
  }
}

TEST(RunControl, VerdictTable) {
  // A warm-up value of all ones marks the warm-up snapshot as already taken.
  const uint64_t kPassed = ~0ULL;
  struct Case {
    const char* what;
    int answer;
    uint64_t instr_cnt, max, warmup;
    uint8_t verdict;
    uint64_t warmup_after;
    bool snapshot;
  };
  // Answer -1 means the run goes on, 0 is a good trap and any other value fails, and a good trap
  // is checked before the limit. The limit is reached when the count is at least max, and max 0
  // disables it. Warm-up fires once the count reaches its point, setting it to kPassed and
  // snapshot to true, unless the limit fires first. For example, count 60, max 100 and warm-up 50
  // give no verdict, kPassed and a snapshot.
  const Case cases[] = {
      {"run goes on", -1, 100, 0, 0, FPGA_NO_VERDICT, 0, false},
      {"good trap", 0, 5, 0, 0, FPGA_GOOD_TRAP, 0, false},
      {"good trap beats the limit", 0, 500, 10, 0, FPGA_GOOD_TRAP, 0, false},
      {"bad trap code", 3, 5, 0, 0, FPGA_FAILED, 0, false},
      {"check failed", 2, 5, 0, 0, FPGA_FAILED, 0, false},
      {"limit reached exactly", -1, 10, 10, 0, FPGA_INSTR_LIMIT, 0, false},
      {"limit not reached", -1, 9, 10, 0, FPGA_NO_VERDICT, 0, false},
      {"limit 0 is no limit", -1, ~0ULL, 0, 0, FPGA_NO_VERDICT, 0, false},
      {"warm-up point passed", -1, 50, 0, 50, FPGA_NO_VERDICT, kPassed, true},
      {"warm-up not yet", -1, 49, 0, 50, FPGA_NO_VERDICT, 50, false},
      {"warm-up only once", -1, 1000, 0, kPassed, FPGA_NO_VERDICT, kPassed, false},
      {"limit wins over warm-up", -1, 60, 60, 50, FPGA_INSTR_LIMIT, 50, false},
      {"warm-up with a far limit", -1, 60, 100, 50, FPGA_NO_VERDICT, kPassed, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    uint64_t warmup = c.warmup;
    // Starting snapshot at the opposite of the expected value proves that decide_verdict writes it
    // on every call.
    bool snapshot = !c.snapshot;
    EXPECT_EQ(decide_verdict(c.answer, c.instr_cnt, c.max, &warmup, &snapshot), c.verdict);
    EXPECT_EQ(warmup, c.warmup_after);
    EXPECT_EQ(snapshot, c.snapshot);
  }
}

}  // namespace
