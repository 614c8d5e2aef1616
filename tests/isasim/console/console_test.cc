// The interactive console, driven from outside: command files against the
// console test program (whose state at each pc is known from its source),
// and the line editor through a pseudo-terminal.  Every session runs the
// driver isasim-console in a child process with a time bound.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string PROG64 = CONSOLE_PROGRAM_DIR "/console_rv64.elf";
const std::string PROG32 = CONSOLE_PROGRAM_DIR "/console_rv32.elf";
constexpr int BOUND_SECONDS = 60;

struct result_t {
  int status = -1;  // exit status, or -1 when the child did not exit normally
  std::string err;  // everything the child wrote to standard error
};

// Waits for the child at most BOUND_SECONDS; kills it after that.
int wait_bounded(pid_t pid) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(BOUND_SECONDS);
  int wstatus = 0;
  for (;;) {
    pid_t r = waitpid(pid, &wstatus, WNOHANG);
    if (r == pid) break;
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &wstatus, 0);
      return -1;
    }
    usleep(2000);
  }
  return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
}

class scratch_dir_t {
 public:
  scratch_dir_t() {
    char tmpl[] = "/tmp/isasim-console-XXXXXX";
    path = mkdtemp(tmpl);
  }
  ~scratch_dir_t() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  std::string path;
};

// Runs the driver with the command file holding commands; standard error
// (write-only, so the terminal reads end at once) is collected.
result_t run_console(const std::vector<std::string>& opts, const std::string& commands,
                     const std::string& program = PROG64, const std::string& cwd = "") {
  scratch_dir_t tmp;
  const std::string cmd_path = tmp.path + "/commands";
  const std::string err_path = tmp.path + "/stderr";
  std::ofstream(cmd_path) << commands;

  std::vector<std::string> argv_s = {CONSOLE_DRIVER};
  argv_s.insert(argv_s.end(), opts.begin(), opts.end());
  argv_s.push_back("--cmd=" + cmd_path);
  argv_s.push_back(program);
  std::vector<char*> argv;
  for (auto& a : argv_s) argv.push_back(a.data());
  argv.push_back(nullptr);

  pid_t pid = fork();
  if (pid == 0) {
    if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(101);
    int null = open("/dev/null", O_RDWR);
    int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(null, 0);
    dup2(null, 1);
    dup2(err, 2);
    execv(argv[0], argv.data());
    _exit(102);
  }
  result_t r;
  r.status = wait_bounded(pid);
  std::ifstream in(err_path);
  std::stringstream ss;
  ss << in.rdbuf();
  r.err = ss.str();
  return r;
}

std::string hex(uint64_t v, int digits) {
  char buf[40];
  snprintf(buf, sizeof buf, "0x%0*llx", digits, (unsigned long long)v);
  return buf;
}

const char* const ABI[32] = {"zero", "ra", "sp", "gp", "tp",  "t0",  "t1", "t2", "s0", "s1", "a0",
                             "a1",   "a2", "a3", "a4", "a5",  "a6",  "a7", "s2", "s3", "s4", "s5",
                             "s6",   "s7", "s8", "s9", "s10", "s11", "t3", "t4", "t5", "t6"};

// The "reg <core>" listing of a register file: four names right-aligned in
// four columns per line.
std::string reg_listing(const uint64_t (&x)[32], int xlen) {
  std::string s;
  for (int r = 0; r < 32; r++) {
    char name[8];
    snprintf(name, sizeof name, "%4s", ABI[r]);
    s += std::string(name) + ": " + hex(xlen == 32 ? x[r] & 0xffffffffu : x[r], xlen / 4);
    if (r % 4 == 3) s += "\n";
  }
  return s;
}

const std::string BAD = "Bad or missing arguments for command ";

// ---- command files on the RV64 program ------------------------------------------------

// The state after the program's first six instructions (from its source):
// the boot ROM ran first and left nothing the program does not overwrite.
TEST(ConsoleRv64, RegisterPcInsnAndPrivilege) {
  const result_t r = run_console({"--dtb"},
                                 "until pc 0 8000001c\n"
                                 "reg 0\n"
                                 "reg 0 a0\n"
                                 "reg 0 10\n"
                                 "reg 0 a2\n"
                                 "reg 0 zero\n"
                                 "reg 0 32\n"
                                 "reg 0 x10\n"
                                 "reg 0 fp\n"
                                 "reg 0 misa\n"
                                 "reg 0 mhartid\n"
                                 "reg 0 hgatp\n"
                                 "reg 0 nosuchcsr\n"
                                 "reg 1\n"
                                 "reg\n"
                                 "pc 0\n"
                                 "pc 0 1\n"
                                 "pc 00\n"
                                 "pc 0x0\n"
                                 "insn 0\n"
                                 "priv 0\n"
                                 "Reg 0\n"
                                 "regs 0\n"
                                 "q\n");
  ASSERT_EQ(r.status, 0) << r.err;
  uint64_t x[32] = {};
  x[5] = 0x80002000;             // t0 = data
  x[10] = 5;                     // a0
  x[11] = 0x12345000;            // a1
  x[12] = 0x1122334455667788;    // a2 = ld data
  x[13] = 0x11223344;            // a3 = lw data+4
  // misa of rv64ima with the default M, S and U modes: MXL 2, A, I, M, S, U.
  const uint64_t misa = (2ull << 62) | (1 << 0) | (1 << 8) | (1 << 12) | (1 << 18) | (1 << 20);
  const std::string expected = reg_listing(x, 64) +
                               "0x0000000000000005\n"
                               "0x0000000000000005\n"
                               "0x1122334455667788\n"
                               "0x0000000000000000\n"
                               "0x" + BAD + "reg\n"
                               "0x" + BAD + "reg\n"
                               "0x" + BAD + "reg\n" +
                               hex(misa, 16) + "\n"
                               "0x0000000000000000\n"
                               "0xReceived trap: trap_illegal_instruction\n"
                               "0x" + BAD + "reg\n" +
                               BAD + "reg\n" +
                               BAD + "reg\n"
                               "0x000000008000001c\n" +
                               BAD + "pc\n"
                               "0x000000008000001c\n" +
                               BAD + "pc\n"
                               "0x0000000000170713 addi    a4, a4, 1\n"
                               "M\n"
                               "Unknown command Reg\n"
                               "Unknown command regs\n";
  // The disassembler's spacing is its own: compare the insn line by its
  // bits and words.
  std::string got = r.err;
  const std::string insn_prefix = "0x0000000000170713 ";
  const size_t at = got.find(insn_prefix);
  ASSERT_NE(at, std::string::npos) << got;
  const size_t eol = got.find('\n', at);
  std::istringstream words(got.substr(at + insn_prefix.size(), eol - at - insn_prefix.size()));
  std::string mnemonic, ops, w;
  words >> mnemonic;
  while (words >> w) ops += w;
  EXPECT_EQ(mnemonic, "addi");
  EXPECT_EQ(ops, "a4,a4,1");
  got.replace(at, eol - at, "0x0000000000170713 addi    a4, a4, 1");
  EXPECT_EQ(got, expected);
}

TEST(ConsoleRv64, MemoryStringsAndTimer) {
  const result_t r = run_console({"--dtb"},
                                 "mem 80002000\n"
                                 "mem 80002008\n"
                                 "mem 80002004\n"
                                 "mem 8000200C\n"
                                 "mem 80002002\n"
                                 "mem 80002006\n"
                                 "mem 8000200a\n"
                                 "mem 8000200e\n"
                                 "mem 80002001\n"
                                 "mem 80002007\n"
                                 "mem 0x80002003\n"
                                 "mem 0 80002000\n"
                                 "mem 0 1 80002000\n"
                                 "mem\n"
                                 "mem 70000000\n"
                                 "mem ffffffff80002000\n"
                                 "str 80002010\n"
                                 "str 0 80002010\n"
                                 "str 80002013\n"
                                 "str 80002016\n"
                                 "str 8000fff0\n"
                                 "str ffffffff80002010\n"
                                 "str\n"
                                 "mtime\n"
                                 "mtimecmp 0\n"
                                 "mtimecmp\n"
                                 "mtimecmp 1\n"
                                 "q\n");
  ASSERT_EQ(r.status, 0) << r.err;
  // data = 0x1122334455667788 little-endian: bytes 88 77 66 55 44 33 22 11;
  // the counter is still 0 (nothing ran); "kestin" at 0x80002010; the page
  // at 0x8000f000 holds nothing before its last four bytes.
  EXPECT_EQ(r.err,
            "0x1122334455667788\n"
            "0x0000000000000000\n"
            "0x0000000011223344\n"
            "0x0000000000000000\n"
            "0x0000000000005566\n"
            "0x0000000000001122\n"
            "0x0000000000000000\n"
            "0x0000000000000000\n"
            "0x0000000000000077\n"
            "0x0000000000000011\n"
            "0x0000000000000055\n"
            "0x1122334455667788\n" +
                BAD + "mem\n" + BAD + "mem\n" +
                "Received trap: trap_load_access_fault\n"
                "Received trap: trap_load_access_fault\n"
                "kestin\n"
                "kestin\n"
                "tin\n"
                "\n"
                "\n"
                "Received trap: trap_load_access_fault\n" +
                BAD + "str\n"
                "0x0000000000000000\n"
                "0x0000000000000000\n" +
                BAD + "mtimecmp\n" + BAD + "mtimecmp\n");
}

// A string that runs off the end of the RAM (the program puts "abcd" in its
// last four bytes, no NUL) prints its characters, then the trap on the same
// line.
TEST(ConsoleRv64, StringIntoAFaultKeepsItsCharacters) {
  const result_t r = run_console({"--dtb"}, "str 8000fffc\nstr 0 8000fffe\nq\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err,
            "abcdReceived trap: trap_load_access_fault\n"
            "cdReceived trap: trap_load_access_fault\n");
}

TEST(ConsoleRv64, ConditionalRunsStopWhereTheProgramSays) {
  const result_t r = run_console({"--dtb"},
                                 "until pc 0 80000000\n"
                                 "pc 0\n"
                                 "until pc 0 80000000\n"  // holds already: runs nothing
                                 "pc 0\n"
                                 "while pc 0 80000010\n"  // does not hold: runs nothing
                                 "pc 0\n"
                                 "while pc 0 80000000\n"  // runs one instruction
                                 "pc 0\n"
                                 "until reg 0 a4 3\n"     // the loop's third addi has run
                                 "pc 0\n"
                                 "mem 80002008\n"
                                 "while pc 0 80000020\n"  // the store runs
                                 "mem 80002008\n"
                                 "pc 0\n"
                                 "until mem 80002008 5\n" // physical, 8 bytes
                                 "reg 0 a4\n"
                                 "pc 0\n"
                                 "until mem 0 8000200c 0\n"  // virtual, 4 bytes: holds
                                 "pc 0\n"
                                 "until insn 0 00170713\n"
                                 "pc 0\n"
                                 "untiln reg 0 14 7\n"
                                 "reg 0 a4\n"
                                 "until pc 0\n"
                                 "until pc 0 xyz\n"
                                 "until foo 0 1\n"
                                 "until pc 9 1\n"
                                 "until reg 9 a4 1\n"
                                 "while\n"
                                 "pc 0\n"
                                 "q\n");
  ASSERT_EQ(r.status, 0) << r.err;
  // untiln writes the hart's trace: keep only the console's own lines.
  std::istringstream lines(r.err);
  std::string got, line;
  while (std::getline(lines, line))
    if (line.rfind("0x", 0) == 0 || line.rfind("Bad", 0) == 0) got += line + "\n";
  EXPECT_EQ(got,
            "0x0000000080000000\n"
            "0x0000000080000000\n"
            "0x0000000080000000\n"
            "0x0000000080000004\n"
            "0x0000000080000020\n"
            "0x0000000000000002\n"
            "0x0000000000000003\n"
            "0x0000000080000024\n"
            "0x0000000000000005\n"
            "0x0000000080000024\n"
            "0x0000000080000024\n"
            "0x000000008000001c\n"
            "0x0000000000000007\n" +
                BAD + "until\n" + BAD + "until\n" + BAD + "until\n" + BAD + "until\n" + BAD + "until\n" +
                BAD + "while\n"
                "0x0000000080000020\n");
}

TEST(ConsoleRv64, RunCountsAndTheirTrace) {
  const result_t r = run_console({"--dtb"},
                                 "until pc 0 80000000\n"
                                 "rs 3\n"
                                 "pc 0\n"
                                 "run 0\n"
                                 "pc 0\n"
                                 "rs 0\n"
                                 "rs -0\n"
                                 "rs x\n"
                                 "r 2\n"
                                 "rs 0\n"
                                 "pc 0\n"
                                 "q\n");
  ASSERT_EQ(r.status, 0) << r.err;
  // rs prints ":" after its run; run 0 runs nothing and prints nothing; the
  // noisy r 2 prints the hart's trace of two instructions (its own format)
  // between the last ":" lines.
  const std::string head =
      ":\n"
      "0x000000008000000c\n"
      "0x000000008000000c\n"
      ":\n:\n:\n";
  ASSERT_EQ(r.err.substr(0, head.size()), head) << r.err;
  const std::string tail = ":\n0x0000000080000014\n";
  ASSERT_GE(r.err.size(), head.size() + tail.size());
  EXPECT_EQ(r.err.substr(r.err.size() - tail.size()), tail) << r.err;
  const std::string trace = r.err.substr(head.size(), r.err.size() - head.size() - tail.size());
  EXPECT_NE(trace.find("8000000c"), std::string::npos) << trace;
  EXPECT_NE(trace.find("80000010"), std::string::npos) << trace;
}

TEST(ConsoleRv64, HelpScreen) {
  const result_t r = run_console({}, "help\nh extra words\nq\n");
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<std::string> lines;
  std::istringstream in(r.err);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  ASSERT_EQ(lines.size(), 2 * 34u) << r.err;
  EXPECT_EQ(lines[0], "Interactive commands:");
  EXPECT_EQ(lines[1], "reg <core> [reg]                # Display [reg] (all if omitted) in <core>");
  EXPECT_EQ(lines[27], "r [count]                         Alias for run");
  EXPECT_EQ(lines[29], "quit                            # End the simulation");
  EXPECT_EQ(lines[32], "h                                 Alias for help");
  EXPECT_EQ(lines[33], "Note: Hitting enter is the same as: run 1");
  for (size_t i = 0; i < 34; i++) EXPECT_EQ(lines[i], lines[i + 34]) << "arguments are ignored";
  for (size_t i = 1; i < 33; i++) {
    const std::string rest = lines[i].substr(32);
    EXPECT_TRUE(rest.rfind("# ", 0) == 0 || rest.rfind("  Alias for ", 0) == 0) << lines[i];
  }
}

TEST(ConsoleCommandFile, LinesAreCutAt40AndBlankLinesSkipped) {
  const std::string sixty(60, 'z');
  const result_t r = run_console({}, sixty + "\n\n\n   \t  Reg 0\n\n" + "quit now\n" + "help\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "Unknown command " + std::string(40, 'z') + "\nUnknown command " + std::string(20, 'z') +
                       "\nUnknown command Reg\n")
      << "quit ends the process at once, whatever its arguments";
}

// ---- RV32 and the Zfinx register forms ------------------------------------------------

TEST(ConsoleRv32, WidthsFollowTheHartsXlen) {
  const result_t r = run_console({"--dtb", "--isa=rv32ima_zfinx"},
                                 "until pc 0 ffffffff80000014\n"  // compared over 32 bits
                                 "pc 0\n"
                                 "reg 0 a0\n"
                                 "reg 0 a2\n"
                                 "mem 80002000\n"
                                 "mem 80002004\n"
                                 "fregd 0 a1\n"
                                 "fregd 0 zero\n"
                                 "freg 0 a0\n"
                                 "freg 0 zero\n"
                                 "freg 0 -1\n"
                                 "freg 0 32\n"
                                 "q\n",
                                 PROG32);
  ASSERT_EQ(r.status, 0) << r.err;
  // a0 = 5, a1 = 0x12345000, a2 = lw data = 0x55667788.
  EXPECT_EQ(r.err,
            "0x80000014\n"
            "0x00000005\n"
            "0x55667788\n"
            "0x55667788\n"
            "0x11223344\n" +
                BAD + "fregd\n" +
                "0\n"
                "0xffffffffffffffff1234500000000005\n"
                "0xffffffffffffffff0000000000000000\n" +
                BAD + "freg\n" + BAD + "freg\n");
}

std::string default_notation(double v) {
  std::ostringstream s;
  s << v;
  return s.str();
}

TEST(ConsoleRv64, ZfinxValuesAsHalfSingleAndDouble) {
  const result_t r = run_console({"--dtb", "--isa=rv64ima_zfinx"},
                                 "until pc 0 8000001c\n"
                                 "fregh 0 a0\n"
                                 "fregs 0 a1\n"
                                 "fregd 0 a2\n"
                                 "fregd 0 11\n"
                                 "freg 0 a3\n"
                                 "fregd 0 a1x\n"
                                 "q\n");
  ASSERT_EQ(r.status, 0) << r.err;
  // a0 = 5 as a binary16 pattern, a1 = 0x12345000 as binary32, a2 as binary64.
  const _Float16 h = [] {
    uint16_t b = 5;
    _Float16 f;
    memcpy(&f, &b, 2);
    return f;
  }();
  float s;
  uint32_t sb = 0x12345000;
  memcpy(&s, &sb, 4);
  double d;
  uint64_t db = 0x1122334455667788;
  memcpy(&d, &db, 8);
  double d11;
  uint64_t db11 = 0x12345000;
  memcpy(&d11, &db11, 8);
  EXPECT_EQ(r.err, default_notation(double(h)) + "\n" + default_notation(s) + "\n" + default_notation(d) + "\n" +
                       default_notation(d11) + "\n" + "0xffffffffffffffff0000000011223344\n" + "0\n")
      << "a1x is no name and has no leading number: x0";
}

TEST(ConsoleRv64, FloatRegistersOfAnFHart) {
  const result_t r = run_console({"--dtb", "--isa=rv64imafd"},
                                 "freg 0 ft0\n"
                                 "freg 0 foo\n"
                                 "fregs 0 ft1\n"
                                 "fregd 0 fa0\n"
                                 "fregh 0 31\n"
                                 "freg 0 -1\n"
                                 "freg 0\n"
                                 "freg 0 ft0 ft1\n"
                                 "q\n");
  ASSERT_EQ(r.status, 0) << r.err;
  // Registers reset to zero: not boxed, so the typed views read NaN.
  EXPECT_EQ(r.err,
            "0x00000000000000000000000000000000\n"
            "0x00000000000000000000000000000000\n"
            "nan\n"
            "nan\n"
            "nan\n" +
                BAD + "freg\n" + BAD + "freg\n" + BAD + "freg\n");
}

TEST(ConsoleRv64, VectorRegisters) {
  const std::string zero16 = "0x0000000000000000";
  const std::string line = ": [1]: " + zero16 + "  [0]: " + zero16 + "  \n";
  const result_t r = run_console({"--dtb", "--isa=rv64imafdv"}, "vreg 0 0x1f\nvreg 0 v5\nvreg 0 40\nvreg\nq\n");
  ASSERT_EQ(r.status, 0) << r.err;
  std::string all = "VLEN=128 bits; ELEN=64 bits\n";
  for (int i = 0; i < 32; i++) {
    char name[8];
    snprintf(name, sizeof name, "%-4s", ("v" + std::to_string(i)).c_str());
    all += name + line;
  }
  EXPECT_EQ(r.err, "VLEN=128 bits; ELEN=64 bits\nv31 " + line + "VLEN=128 bits; ELEN=64 bits\nv0  " + line + all +
                       BAD + "vreg\n");

  const result_t none = run_console({"--dtb"}, "vreg 0\nq\n");
  EXPECT_EQ(none.err, "Processor selected does not support any vector extensions\n");
}

// ---- the timer without a CLINT, and the dump files ----------------------------------------

TEST(ConsoleMends, TimerCommandsWithoutAClintSaySo) {
  const result_t r = run_console({}, "mtime\nmtimecmp 0\nmtimecmp 3\nq\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err,
            "mtime: this simulator has no CLINT\n"
            "mtimecmp: this simulator has no CLINT\n" +
                BAD + "mtimecmp\n");
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST(ConsoleMends, DumpWritesEveryMemoryAndNamesAFileItCannotWrite) {
  scratch_dir_t dir;
  const result_t r = run_console({"--dtb"}, "dump\nq\n", PROG64, dir.path);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "") << "dump prints nothing";
  const std::string ram = read_file(dir.path + "/mem.0x80000000.bin");
  ASSERT_EQ(ram.size(), 0x10000u);
  EXPECT_EQ(ram.substr(0, 4), std::string("\x13\x05\x50\x00", 4)) << "li a0, 5";
  EXPECT_EQ(ram.substr(0x2000, 8), std::string("\x88\x77\x66\x55\x44\x33\x22\x11", 8));
  EXPECT_EQ(ram.substr(0x2010, 7), std::string("kestin\0", 7));
  EXPECT_EQ(ram.substr(0x8000, 0x7ffc), std::string(0x7ffc, '\0')) << "untouched pages are zeros";
  EXPECT_EQ(ram.substr(0xfffc), "abcd");
  EXPECT_EQ(read_file(dir.path + "/mem.0x100000000.bin"), std::string(0x1000, '\0'));

  // The RAM's file cannot be opened (a directory has its name); the second
  // memory's file cannot be written (it is /dev/full).  Each gets its line,
  // and the other memory is still dumped.
  scratch_dir_t bad;
  fs::create_directory(bad.path + "/mem.0x80000000.bin");
  const result_t r2 = run_console({"--dtb"}, "dump\nq\n", PROG64, bad.path);
  ASSERT_EQ(r2.status, 0) << r2.err;
  EXPECT_EQ(r2.err, "dump: cannot open mem.0x80000000.bin: Is a directory\n");
  EXPECT_EQ(read_file(bad.path + "/mem.0x100000000.bin").size(), 0x1000u);

  scratch_dir_t full;
  fs::create_symlink("/dev/full", full.path + "/mem.0x100000000.bin");
  const result_t r3 = run_console({"--dtb"}, "dump\nq\n", PROG64, full.path);
  ASSERT_EQ(r3.status, 0) << r3.err;
  EXPECT_EQ(r3.err, "dump: cannot write mem.0x100000000.bin\n");
  EXPECT_EQ(read_file(full.path + "/mem.0x80000000.bin").size(), 0x10000u);
}

// ---- the line editor through a pseudo-terminal ---------------------------------------------

class pty_session_t {
 public:
  // Starts the driver with descriptor 2 on the terminal's slave side, which
  // starts canonical with echo and without output processing.
  explicit pty_session_t(std::vector<std::string> opts) {
    termios t{};
    cfmakeraw(&t);
    t.c_lflag |= ICANON | ECHO;
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    EXPECT_EQ(openpty(&master, &slave, nullptr, &t, nullptr), 0);
    std::vector<std::string> argv_s = {CONSOLE_DRIVER, "--dtb"};
    argv_s.insert(argv_s.end(), opts.begin(), opts.end());
    argv_s.push_back(PROG64);
    std::vector<char*> argv;
    for (auto& a : argv_s) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid = fork();
    if (pid == 0) {
      setsid();
      int null = open("/dev/null", O_RDWR);
      dup2(null, 0);
      dup2(null, 1);
      dup2(slave, 2);
      close(master);
      execv(argv[0], argv.data());
      _exit(102);
    }
  }
  ~pty_session_t() {
    if (pid > 0 && !exited) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    close(master);
    close(slave);
  }
  void send(const std::string& keys) { ASSERT_EQ(write(master, keys.data(), keys.size()), ssize_t(keys.size())); }
  // Reads until the output ends with want (or the bound passes); answers all
  // read since the last call.
  std::string read_until(const std::string& want) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(BOUND_SECONDS);
    std::string got;
    while (got.size() < want.size() || got.compare(got.size() - want.size(), want.size(), want) != 0) {
      pollfd p{master, POLLIN, 0};
      if (std::chrono::steady_clock::now() > deadline) break;
      if (poll(&p, 1, 50) <= 0) continue;
      char buf[256];
      ssize_t n = read(master, buf, sizeof buf);
      if (n <= 0) break;
      got.append(buf, size_t(n));
    }
    return got;
  }
  tcflag_t local_modes() {
    termios t{};
    tcgetattr(slave, &t);
    return t.c_lflag;
  }
  int wait() {
    exited = true;
    return wait_bounded(pid);
  }

  int master = -1, slave = -1;
  pid_t pid = -1;
  bool exited = false;
};

const std::string P = "(kestin) ";
std::string erase(size_t n) { return "\r" + std::string(n, ' ') + "\r"; }
const std::string LEFT = "\x1b[D", RIGHT = "\x1b[C";
std::string times(const std::string& s, int n) {
  std::string r;
  for (int i = 0; i < n; i++) r += s;
  return r;
}

TEST(ConsoleLineEditor, KeysEditTheLineAndHistory) {
  pty_session_t s({});
  ASSERT_EQ(s.read_until(P), P);
  EXPECT_EQ(s.local_modes() & (ICANON | ECHO), 0u) << "non-canonical without echo while editing";

  // a, b, left, x: the expected redraw with one left move; Enter submits axb.
  s.send("ab\x1b[Dx\n");
  const std::string line1 = erase(9) + P + "a" + erase(10) + P + "ab" + LEFT + erase(11) + P + "axb" + LEFT +
                            "\n" + "Unknown command axb\n" + P;
  EXPECT_EQ(s.read_until("axb\n" + P), line1);

  // Up recalls axb; Home; Backspace at the start does nothing; End; DEL
  // removes b; Insert (ESC [ 2 ~) drops the 2 and inserts the tilde.
  s.send("\x1b[A\x1b[H\x08\x1b[F\x7f\x1b[2~\n");
  const std::string line2 = erase(9) + P + "axb" + times(LEFT, 3) + times(RIGHT, 3) + erase(12) + P + "ax" +
                            erase(11) + P + "ax~" + "\n" + "Unknown command ax~\n" + P;
  EXPECT_EQ(s.read_until("ax~\n" + P), line2);

  // Browsing: up gives ax~, up axb (the oldest), a third up stays on it;
  // down, down: ax~, then an empty line.  ESC [ 3 ~ deletes like Backspace;
  // a lone ESC swallows the line feed.
  s.send("\x1b[A\x1b[A\x1b[A\x1b[B\x1b[B");
  const std::string browse = erase(9) + P + "ax~" + erase(12) + P + "axb" + erase(12) + P + "axb" + erase(12) + P +
                             "ax~" + erase(12) + P;
  EXPECT_EQ(s.read_until(browse), browse);
  s.send("pq\x1b[3~\x1b\nc 0\n");
  const std::string line3 = erase(9) + P + "p" + erase(10) + P + "pq" + erase(11) + P + "p" + erase(10) + P + "pc" +
                            erase(11) + P + "pc " + erase(12) + P + "pc 0" + "\n" + "0x0000000000001000\n" + P;
  EXPECT_EQ(s.read_until("1000\n" + P), line3);

  // The same line twice in a row is stored once.
  s.send("pc 0\n\x1b[A\x1b[A\x1b[B\x1b[B");
  const std::string again = erase(9) + P + "p" + erase(10) + P + "pc" + erase(11) + P + "pc " + erase(12) + P +
                            "pc 0" + "\n" + "0x0000000000001000\n" + P + erase(9) + P + "pc 0" + erase(13) + P +
                            "ax~" + erase(12) + P + "pc 0" + erase(13) + P;
  EXPECT_EQ(s.read_until(again), again);

  s.send("q\n");
  s.read_until("q\n");
  EXPECT_EQ(s.wait(), 0);
  EXPECT_EQ(s.local_modes() & (ICANON | ECHO), tcflag_t(ICANON | ECHO)) << "quit puts the terminal back";
}

TEST(ConsoleMends, TerminalSettingsComeBackWhenTheSessionEnds) {
  // Entered once on a stop request: an empty line runs one instruction and
  // leaves; the program then runs on and the console does not come back.
  pty_session_t s({"--once"});
  ASSERT_EQ(s.read_until(P), P);
  EXPECT_EQ(s.local_modes() & (ICANON | ECHO), 0u);
  s.send("\n");
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(BOUND_SECONDS);
  while ((s.local_modes() & ICANON) == 0 && std::chrono::steady_clock::now() < deadline) usleep(2000);
  EXPECT_EQ(s.local_modes() & (ICANON | ECHO), tcflag_t(ICANON | ECHO));
  EXPECT_EQ(waitpid(s.pid, nullptr, WNOHANG), 0) << "the simulation still runs";
}

}  // namespace
