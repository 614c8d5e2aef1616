// Self-checking RISC-V programs, built at test time, run through the hart's
// step loop on flat RAM: each writes 0 (or the number of its first failing
// check) to RESULT and sets DONE.  Every program also runs with commit
// logging on, where the logged builds must reach the same architectural
// state.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "intcore_fixture.h"

namespace {

constexpr reg_t RESULT = 0x80010000, DONE = 0x80010004;

struct program_case {
  const char* name;  // file PROGRAM_DIR/<name>.bin
  const char* isa;
};

std::vector<char> read_program(const std::string& name) {
  std::ifstream in(std::string(PROGRAM_DIR) + "/" + name + ".bin", std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

struct run_result_t {
  uint32_t result, done;
  std::vector<reg_t> regs;
  reg_t pc;
  reg_t mcause, mepc;  // the last trap, for the failure message
};

run_result_t run(const program_case& c, bool logged) {
  intcore_fixture_t f(c.isa);
  const std::vector<char> image = read_program(c.name);
  EXPECT_FALSE(image.empty()) << c.name;
  memcpy(f.host(RAM), image.data(), image.size());
  if (logged) f.hart->enable_log_commits();
  for (int i = 0; i < 200 && !f.rd_mem<uint32_t>(DONE); i++) f.hart->step(1000);
  run_result_t r{f.rd_mem<uint32_t>(RESULT), f.rd_mem<uint32_t>(DONE), {}, f.st().pc,
                 f.st().mcause->read(), f.st().mepc->read()};
  for (unsigned i = 0; i < 32; i++) r.regs.push_back(f.x(i));
  return r;
}

class Program : public ::testing::TestWithParam<program_case> {};

TEST_P(Program, PassesItsChecksInFastAndLoggedBuilds) {
  const program_case& c = GetParam();
  const run_result_t fast = run(c, false);
  ASSERT_EQ(fast.done, 1u) << c.name << " did not finish; pc 0x" << std::hex << fast.pc;
  EXPECT_EQ(fast.result, 0u) << c.name << ": first failing check; last trap cause " << fast.mcause
                             << " at 0x" << std::hex << fast.mepc;
  const run_result_t logged = run(c, true);
  ASSERT_EQ(logged.done, 1u);
  EXPECT_EQ(logged.result, fast.result);
  EXPECT_EQ(logged.regs, fast.regs);
}

INSTANTIATE_TEST_SUITE_P(Built, Program,
                         ::testing::Values(program_case{"arith_rv64", "rv64imac_zicsr_zifencei"},
                                           program_case{"arith_rv32", "rv32imac_zicsr_zifencei"},
                                           program_case{"arith_rv32e", "rv32emac_zicsr"},
                                           program_case{"system_rv64", "rv64imac_zicsr_zifencei"},
                                           program_case{"ebuild_rv32e", "rv32emac_zicsr"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
